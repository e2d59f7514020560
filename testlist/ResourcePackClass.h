#pragma once

#include "common/ResourcePack.h"
#include "testlist/ResLibClass.h"

namespace testlist {

// The one class every resource pack is read through: the platform writes the identifier asked
// for (PackProgId) and the pack's path (PackFile); the pack must pass its signature check and
// list that identifier. Then it speaks the resource-library conversation with its kind's token
// words and constant, handing out the pack's items.
class ResourcePackClass : public ResLibClass {
public:
    ResourcePackClass();

    // The token kind of a pack's kind word ("test", "community", "music", "book").
    static std::optional<common::token::ResLibKind> kindOf(const QString& word);

private:
    void open(const QString& path);

    QString m_progId;
    std::optional<common::ResourcePack> m_pack;
};

} // namespace testlist
