/*
 * Reads and writes elements of the page in a web pane, and sends panes to addresses. The element
 * routines do nothing when the pane is null; what the pane offers no direct call for goes through
 * pageCall() as a short script with its values beside it. Navigation shares one piece of state,
 * the last address in mainState().
 */
#include "secondline/frame/PageElements.h"

#include "secondline/core/MainState.h"
#include "platform/CodePage.h"
#include "platform/WebPane.h"

#include <QJsonArray>
#include <QWidget>
#include <QJsonDocument>

namespace zub {

QVariant pageCall(platform::WebPane* browser, const QString& function, const QJsonArray& args)
{
    // The JSON text becomes script source. U+2028 and U+2029 may stand raw in JSON strings but end
    // a line in older JavaScript, which would break the literal, so they go in as escapes.
    const QString json = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact))
                             .replace(QChar(0x2028), QStringLiteral("\\u2028"))
                             .replace(QChar(0x2029), QStringLiteral("\\u2029"));
    // The array arrives as `a`, so {id, value} is read as a[0] and a[1]. The pane is used
    // unchecked here; callers test it for null first.
    return browser->evaluate(QStringLiteral("(function(a){try{") + function + QStringLiteral("}catch(e){return null;}})(") + json +
                             QStringLiteral(")"));
}

QString GetByIDValue(platform::WebPane* browser, const QString& id, const QString& attribute)
{
    if (!browser || id.isEmpty())
        return {};
    if (attribute.isEmpty())
        return browser->elementHtml(id);
    if (attribute.compare(QLatin1String("value"), Qt::CaseInsensitive) == 0)
        return browser->elementValue(id);
    return browser->elementAttribute(id, attribute);
}

void SetByIDValue(platform::WebPane* browser, const QString& id, const QString& value, const QString& attribute)
{
    if (!browser || id.isEmpty())
        return;
    // The value attribute holds only an input's initial text, so the current value has its own
    // call.
    if (attribute.compare(QLatin1String("value"), Qt::CaseInsensitive) == 0) {
        browser->setElementValue(id, value);
        return;
    }
    if (!attribute.isEmpty()) {
        browser->setElementAttribute(id, attribute, value);
        return;
    }
    pageCall(browser, QStringLiteral("var el=document.getElementById(a[0]);if(!el)return false;el.innerHTML=a[1];return true;"),
             {id, value});
}

void DisplaySet(platform::WebPane* browser, const QString& id, bool show)
{
    if (browser && !id.isEmpty())
        browser->setElementStyle(id, QStringLiteral("display"), show ? QStringLiteral("block") : QStringLiteral("none"));
}

void WBAddHtml(platform::WebPane* browser, const QString& html, bool replace)
{
    if (!browser)
        return;
    if (replace)
        browser->setBodyHtml(html);
    else
        browser->insertAdjacentHtml(QStringLiteral("beforeEnd"), html);
}

void LoadJsCssFile(platform::WebPane* browser, const QString& address, const QString& kind)
{
    if (!browser)
        return;
    // After lowering the case, whatever is not "js" is added as a style sheet.
    pageCall(browser,
             QStringLiteral("var h=document.getElementsByTagName('head')[0];if(!h)return false;var e;"
                            "if(a[1]==='js'){e=document.createElement('script');e.src=a[0];e.defer=true;e.type='text/javascript';}"
                            "else{e=document.createElement('link');e.rel='stylesheet';e.type='text/css';e.href=a[0];}"
                            "h.appendChild(e);return true;"),
             {pageFileUrl(address).toString(), kind.toLower()});
}

QUrl pageFileUrl(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(path);
    return QUrl(path);
}

void WebTo(const QString& address, const QString& postText, platform::WebPane* browser, const QString& agent)
{
    MainState& m = mainState();
    // One last address serves all panes, and neither the pane nor the post text takes part in the
    // comparison.
    if (!browser || address == m.LastWebUrl)
        return;
    m.LastWebUrl = address;
    const QByteArray headers = "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: " + agent.toLatin1() + "\r\n";
    const QUrl url = pageFileUrl(address);
    if (postText.isEmpty()) {
        browser->navigate(url, url.isLocalFile() ? QByteArray() : headers);
        return;
    }
    // Form encoding writes a space as a plus. Replacing after the conversion cannot split a
    // character, as no GBK double-byte character contains the byte 0x20. Other reserved characters
    // are left alone, so the text must bring them already encoded.
    QByteArray body = platform::codepage::toGbk(postText);
    body.replace(' ', '+');
    browser->navigatePost(url, body, headers);
}

platform::KeyRules pageKeyRules()
{
    platform::KeyRule f5;
    f5.keyCode = 116;
    platform::KeyRule ctrl;
    ctrl.onlyWithCtrl = true;
    return {f5, ctrl};
}

void programPageRules(platform::WebPane* browser)
{
    browser->setKeyRules(pageKeyRules());
    browser->setSelectionAllowed(false);
    browser->setInputRules({true, {}, false});
}

void toggleMaximised(QWidget* window)
{
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

} // namespace zub
