/*
 * Makes zlib inflation callable as a method through the member table, turning the inflater's
 * outcomes into integer codes and returning the bytes through the caller's argument list.
 */
#include "outside/decompress/DecompressObj.h"

#include "common/Inflate.h"
#include "platform/Component.h"
#include "platform/Settings.h"

namespace outside {

DecompressObj::DecompressObj()
{
    addMethod(QStringLiteral("Decompress"), 3, [](QVariantList& args) -> QVariant {
        QByteArray output;
        const int result = decompress(args[0].toByteArray(), &output);
        args[2] = output;
        return result;
    });
}

qint64 DecompressObj::cap()
{
    bool ok = false;
    const qint64 value = platform::setting(kCapSetting).toLongLong(&ok);
    // Text that is no number, zero and negative values all give the default, 268435456 bytes, so
    // the limit cannot be switched off.
    return ok && value > 0 ? value : kDefaultCap;
}

int DecompressObj::decompress(const QByteArray& compressed, QByteArray* output)
{
    switch (common::inflateZlib(compressed, output, cap())) {
    case common::InflateResult::Ok:
        return kOk;
    case common::InflateResult::TooLarge:
        return kTooLarge;
    case common::InflateResult::Damaged:
        break;
    }
    return kDamaged;
}

} // namespace outside

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("KODECOMPRESS.Obj", outside::DecompressObj))
