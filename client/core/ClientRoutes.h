#pragma once

#include <QString>
#include <functional>

namespace platform {
class Form;
}

// The client actions that pages of the introduction and the in-program browser window lead to
// but that belong to the main windows' side: opening the introduction of the test an address
// names, the result query of a table row, and the test-list window's card page. That side
// installs them once; a route not installed opens nothing.
namespace qemm {

struct ClientRoutes {
    // An introduction address ("/qem/about/<id>.asp" or "/qem/pri/about/qem_<id>.asp").
    std::function<void(const QString& address)> dealWithAboutUrl;
    // The result query of a row; `refresh` as the caller passes it.
    std::function<void(int row, platform::Form* owner, bool refresh)> testQuery;
    // The test-list window's card page.
    std::function<void()> cardAddNew;
};
ClientRoutes& clientRoutes();

} // namespace qemm
