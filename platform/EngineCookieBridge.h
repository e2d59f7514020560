#pragma once

class QWebEngineCookieStore;

namespace platform {

// Ties the process's cookie store to the browser engine's cookie store, both ways: what the
// store learns is written to the engine, and what the engine's pages receive comes into the
// store. The browser panes' profile calls this once; its cookies are pushed across at once.
void bridgeEngineCookies(QWebEngineCookieStore* engine);

} // namespace platform
