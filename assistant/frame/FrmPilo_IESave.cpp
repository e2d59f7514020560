/*
 * Shows a small HTML form in a browser pane, lets the member edit it and posts the result to the
 * service. WBSet() must run before send(): it resets the kept entry, writes the page, adds the
 * form for the window's kind and only then sets the values. send() reads the fields back, falls
 * back on the kept entry for a field the page no longer has, and posts. The kind chosen at
 * construction decides the form, the checks, the request body and the target page throughout.
 */
#include "assistant/frame/FrmPilo_IESave.h"

#include "assistant/core/MeInfo.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "assistant/frame/WebChrome.h"
#include "platform/WebPane.h"

#include <QPushButton>

namespace pilo {

namespace {
// These labels stand inside the editable fields themselves. WBSet() puts them in front of the
// values and send() takes them out again, so both must use the same constants.
const QString kTitlePrefix = QStringLiteral("标题：");
const QString kAuthorPrefix = QStringLiteral("原作者：");
const QString kUrlPrefix = QStringLiteral("来源网址：");
} // namespace

// instance() finds an open window by this name and the constructor registers it, so two distinct
// names let a clipping window and a picture window exist side by side.
QString saverWindowName(FrmPilo_IESave::Kind kind)
{
    return kind == FrmPilo_IESave::Clipping ? QStringLiteral("FrmPilo_IESave") : QStringLiteral("FrmPilo_IESaveImage");
}

FrmPilo_IESave::FrmPilo_IESave(Kind kind)
    : platform::Form(saverWindowName(kind), QLatin1String(kLibraryOwner)), m_kind(kind)
{
    setKeyPreview(true);
    setCaption(kind == Clipping ? QStringLiteral("加入我的网摘") : QStringLiteral("图片收藏器"));
    WB = new platform::WebPane(this);
    WB->setObjectName(QStringLiteral("WB"));
    dragByTop(this, 600);
    Cmd[0] = new QPushButton(QStringLiteral("立即加入(&E)"), this);
    Cmd[1] = new QPushButton(QStringLiteral("取消(&E)"), this);
    Cmd[0]->setDefault(true);
    connect(Cmd[0], &QPushButton::clicked, this, [this] { send(); });
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Unload(); });
    if (kind == Clipping)
        Move(0, 0, 11880, 8955);
    else
        Move(0, 0, 11205, 9015);
}

FrmPilo_IESave* FrmPilo_IESave::instance(Kind kind)
{
    // No pointer is kept here; the window is looked up by name on each call, and a new one is made
    // when the lookup finds none of this class.
    if (auto* w = qobject_cast<FrmPilo_IESave*>(platform::findForm(saverWindowName(kind), QLatin1String(kLibraryOwner))))
        return w;
    return new FrmPilo_IESave(kind);
}

void FrmPilo_IESave::WBSet(const QString& url, const QString& title, const QString& text)
{
    // Starts from a blank entry so that the author and the private mark of an earlier call cannot
    // carry over as fallbacks in send().
    entry = SaverEntry();
    entry.address = url;
    entry.title = TextTidy(title);
    entry.text = TextTidy(text);
    const ImageSaveRecord& picture = ImageSaveInfo();
    const bool privateAllowed = meInfo().vipMonths > 0;
    // The form is written with empty fields; its values are set through the page, so no text of
    // the page it came from can become markup or script here.
    WB->writeDocument(QStringLiteral("<html><head><meta charset=\"utf-8\"><link rel=stylesheet type=text/css href=\"%1/in/css/xw_say.css\">"
                                     "</head><body></body></html>")
                          .arg(globals().BaseURL.toHtmlEscaped()));
    // The form goes inside the body written just before, and the values below are set by element
    // id, so this order of document, form and values must stay.
    WB->insertAdjacentHtml(QStringLiteral("beforeEnd"), m_kind == Clipping ? clippingFormHtml(privateAllowed) : pictureFormHtml(privateAllowed));
    if (m_kind == Clipping) {
        WB->setElementValue(QStringLiteral("txtTitle"), kTitlePrefix + entry.title);
        WB->setElementValue(QStringLiteral("txtText"), entry.text);
    } else {
        // The picture's own text stands as it came.
        WB->setElementValue(QStringLiteral("txtTitle"), kTitlePrefix + picture.alt);
        WB->setElementValue(QStringLiteral("txtNote"), entry.text);
        // A picture 800 wide and 600 high reads "图片属性：800×600 / " and then its size. send() does
        // not read this field back; it asks ImageSaveInfo() again.
        WB->setElementValue(QStringLiteral("txtInfo"), QStringLiteral("图片属性：%1×%2 / %3Kb")
                                                          .arg(picture.width)
                                                          .arg(picture.height)
                                                          .arg(kilobyteText(picture.fileSize)));
        WB->setElementAttribute(QStringLiteral("txtImg"), QStringLiteral("src"), picture.src);
    }
    // Only the label is filled in, so an author field left untouched reads back as empty.
    WB->setElementValue(QStringLiteral("txtAuthor"), kAuthorPrefix);
    WB->setElementValue(QStringLiteral("txtURL"), kUrlPrefix + url);
    // send() leaves the button disabled after a successful post, so a window that is used again
    // needs it switched back on.
    Cmd[0]->setEnabled(true);
    Show(false);
}

// Reads one field without its label: "标题：abc" with the title label gives "abc". When the page has
// no such element the kept value is returned unchanged.
QString FrmPilo_IESave::fieldValue(const QString& id, const QString& prefix, const QString& kept)
{
    if (!WB->hasElement(id))
        return kept;
    return WB->elementValue(id).remove(prefix);
}

bool FrmPilo_IESave::send()
{
    // Works on a copy, so input that fails the check below leaves the kept entry as it was.
    SaverEntry read = entry;
    read.address = fieldValue(QStringLiteral("txtURL"), kUrlPrefix, entry.address);
    read.title = fieldValue(QStringLiteral("txtTitle"), kTitlePrefix, entry.title);
    read.author = fieldValue(QStringLiteral("txtAuthor"), kAuthorPrefix, entry.author);
    // The script yields false when the form has no private box, so a missing box counts as not
    // private.
    read.isPrivate = WB->evaluate(QStringLiteral("(function(){var b=document.getElementById('txtPri');return !!(b&&b.checked);})()")).toBool();
    read.text = fieldValue(m_kind == Clipping ? QStringLiteral("txtText") : QStringLiteral("txtNote"), QString(), entry.text);
    // A text area's value breaks its lines with LF; the service reads CR LF.
    read.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    read.title = TextTidy(read.title);
    read.text = TextTidy(read.text);
    // A clipping has its own test, while a picture needs only a title that is not empty after
    // tidying. A refusal here sends nothing and leaves the window open.
    if (m_kind == Clipping ? !clippingSendable(read) : read.title.isEmpty())
        return false;
    // From here the edited values are the fallbacks, even if the post fails and the member tries
    // again.
    entry = read;
    // Disabled while the request runs, so that a second click cannot send the same entry twice.
    Cmd[0]->setEnabled(false);
    const MeInfo& me = meInfo();
    const SaverMember member{me.index, me.memberName, me.sex, me.age};
    const QString body = m_kind == Clipping ? clippingBody(member, read) : pictureBody(member, read, ImageSaveInfo());
    const QString page = globals().ChatWebURL + (m_kind == Clipping ? QStringLiteral("/2008/ie/paperaddnew.asp")
                                                                     : QStringLiteral("/2008/ie/imageaddnew.asp"));
    QString answer;
    // Success needs both a completed request and exactly "True" as the answer; anything else keeps
    // the window open with the button enabled for another try.
    if (InetFunc(page, answer, this, true, false, true, QStringLiteral("POST"), 25, body) && answer == QLatin1String("True")) {
        Unload();
        return true;
    }
    Cmd[0]->setEnabled(true);
    return false;
}

// The pane reaches 30 twips past the left, top and right edges, and the buttons take the row
// beneath. With a scale height of 8500 and a button 400 high, the pane is 7980 high and ends at
// 7950; the buttons run from 8010 to 8410, leaving 90 below them.
void FrmPilo_IESave::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    const double buttonHeight = platform::controlHeight(Cmd[0]);
    const double buttonWidth = platform::controlWidth(Cmd[0]);
    const double height = ScaleHeight() - buttonHeight - 120;
    platform::moveControl(WB, -30, -30, ScaleWidth() + 60, height);
    const double left = -30 + ScaleWidth() + 60 - buttonWidth - 120;
    const double top = -30 + height + 60;
    platform::moveControl(Cmd[0], left, top);
    platform::moveControl(Cmd[1], left - platform::controlWidth(Cmd[1]) - 120, top);
}

void FrmPilo_IESave::onKeyDown(int& keyCode, int)
{
    // 27 is Escape. The code is cleared through the reference, so the caller finds no key left to
    // handle, and the window closes without sending.
    if (keyCode == 27) {
        keyCode = 0;
        Unload();
    }
}

} // namespace pilo
