/*
 * Builds the pop-up menu for one name and maps its commands to web pages. items looks the name up
 * in the member table and sets captions and enabled states; page turns a chosen command into an
 * address and a title; infoLinkName goes the other way and takes the name out of a link. Nothing
 * is kept between calls.
 */
#include "assistant/core/InfoMenu.h"

#include "common/UrlEncode.h"

namespace pilo::infomenu {

QList<Item> items(const QString& name, const UrTable& table, bool connected, bool isFriend)
{
    // Slot 0 is what an unlisted name gives, and its record is read before the test below, so the
    // table must accept index 0.
    const int slot = table.UrIndexByName(name);
    const UrInfo& r = table.at(slot);
    const bool reserved = UrTable::IsSystemAccount(name);
    Item chat{Chat, QStringLiteral("开始在线交谈"), connected && r.Online};
    Item myshow{MyShow, QStringLiteral("主持的专栏节目 ..."), !reserved};
    if (slot == 0) {
        chat.caption = QStringLiteral("ChatPilo在线交流");
        chat.enabled = false;
    } else if (r.Level == 0) {
        // Reached only for a listed name; one without a slot keeps this entry enabled unless it is
        // reserved.
        myshow.caption = QStringLiteral("专栏节目 ...");
        myshow.enabled = false;
    }
    QList<Item> list{chat,
                     {History, QStringLiteral("查看在线交谈记录 ..."), true},
                     {Info, QStringLiteral("查询会员背景信息 ..."), !reserved},
                     {Friend, isFriend ? QStringLiteral("取消好友设置") : QStringLiteral("设置为我的好友"), true},
                     {Feelings, QStringLiteral("发表过的心情日记 ..."), !reserved},
                     myshow,
                     {MailTo, QStringLiteral("发送私人信件 ..."), true},
                     {Letters, QStringLiteral("与我的私人通信记录 ..."), true}};
    // Numbers follow the final order, so Friend at index 3 becomes "4. "; inserting an item
    // renumbers those after it.
    for (int i = 0; i < list.size(); ++i)
        list[i].caption = QStringLiteral("%1. ").arg(i + 1) + list[i].caption;
    return list;
}

Page page(Command command, const QString& name, const QString& user, const QString& base)
{
    const QString n = common::url::URLEnCode(name);
    switch (command) {
    case History:
        return {base + QStringLiteral("/2005/online/xw_loglist.asp?to=") + (name == user ? QString() : n), QStringLiteral("访谈记录")};
    case Info:
        return {base + QStringLiteral("/group/private/info.asp?id=") + n, name + QStringLiteral(" - 介绍板")};
    case Feelings:
        return {base + QStringLiteral("/2004/feeling/index.asp?id=") + n, name + QStringLiteral(" - 心情日记")};
    case MyShow:
        return {base + QStringLiteral("/2005/myshow/list.asp?id=") + n, name + QStringLiteral("支持的专栏节目")};
    case MailTo:
        return {base + QStringLiteral("/group/private/mail/mail.asp?id=") + n, QStringLiteral("写给") + name + QStringLiteral("的私人信件。")};
    case Letters:
        return {base + QStringLiteral("/group/private/mail/index.asp?f=") + n, QStringLiteral("来自") + name + QStringLiteral("的私人信件")};
    // Chat and Friend open no page, so the address comes back empty.
    default:
        return {};
    }
}

QString infoLinkName(const QString& address)
{
    static const QString key = QStringLiteral("/info.asp?id=");
    const qsizetype at = address.indexOf(key);
    // An address with further parameters is left alone. The name is returned as it stands in the
    // link, still percent-encoded if it was: "/info.asp?id=a%20b" gives "a%20b".
    if (at < 0 || address.contains(QLatin1Char('&')))
        return {};
    return address.mid(at + key.size());
}

QStringList autoReplyTexts()
{
    return {QStringLiteral("抱歉，不在电脑边上，有事请留言，谢谢！ :)"),
            QStringLiteral("抱歉，我去吃饭了，有事给我写信！"),
            QStringLiteral("很抱歉，我在写文章，暂时不想被打扰，有事请留言或者写信给我，谢谢！"),
            QStringLiteral("真抱歉，我在回复问题，暂时不想在线交谈，谢谢！"),
            QStringLiteral("抱歉，正在接一个电话，10分钟后回来！"),
            QStringLiteral("离开一会，一刻钟后我会回来。"),
            QStringLiteral("朋友，有事请留言，或者给我私人信箱写信，我会细看。:) "),
            QStringLiteral("现在我不方便直接与你交谈，你有什么事情，可给我留言，谢谢！"),
            QStringLiteral("谢谢你和我说话，但是我现在不在电脑跟前，回来我会和你联系。 :)"),
            QStringLiteral("我在上网查资料，暂时不能回复你，抱歉！"),
            QStringLiteral("我正在工作，有事请给我留言，谢谢！")};
}

} // namespace pilo::infomenu
