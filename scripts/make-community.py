#!/usr/bin/env python3
"""Writes the community library's class items (data/community/C_<n>.txt) from the readable
lists below: names, descriptions, titles, authors and regions are stored as Base64 of their
code page 936 bytes, as the second line reads them."""
import base64
import os
import sys


def b64(text):
    return base64.b64encode(text.encode("gbk")).decode("ascii")


def item(cls, paper=None):
    out = "<CLASS><NAME>%s</NAME><ID>%s</ID><INDEX>%s</INDEX><COUNT>%s</COUNT><DES>%s</DES></CLASS>" % (
        b64(cls["name"]), cls["id"], cls["id"], cls["count"], b64(cls["des"]))
    if paper:
        out += ("<PAPER><NAME>%s</NAME><ID>%s</ID><RE>%s</RE><PBYTE>%s</PBYTE><BYTE>%s</BYTE><VIEW>%s</VIEW>"
                "<WHERE>%s</WHERE><URNAME>%s</URNAME><URSEX>%s</URSEX><URYEAR>%s</URYEAR><URRC>%s</URRC></PAPER>") % (
            b64(paper["name"]), paper["id"], paper["re"], paper["pbyte"], paper["byte"], paper["view"],
            paper["where"], b64(paper["urname"]), paper["ursex"], paper["uryear"], b64(paper["urrc"]))
    return out + "\r\n"


ITEMS = {
    # The main classes.
    0: item({"name": "情感生活#学习成长#职场人生#亲子家庭", "id": "1#2#3#4", "count": "4#2#0#1",
             "des": "恋爱、婚姻与友情#读书、考试与自我提升##父母与孩子的相处"}),
    # A class with its path, sub-classes (one without papers, one unsorted) and papers: one without
    # a place, authors of both sexes, and a region list with an empty entry.
    1: item({"name": "情感生活$恋爱心语#婚姻围城#tmp", "id": "1$11#12#13", "count": "4$3#0#1",
             "des": "恋爱、婚姻与友情#初恋与暗恋的心事#婚后的相处之道#"},
            {"name": "第一次约会前的紧张#异地恋能走多远#写给三年后的自己", "id": "1001#1002#1003", "re": "4#0#2",
             "pbyte": "2048#1536#3072", "byte": "2#1#3", "view": "120#33#57",
             "where": "2010/3/7/GP.1001.htm##2010/11/21/GP.1003.htm", "urname": "晴川#远山#小鹿",
             "ursex": "1#2#2", "uryear": "1985#1990#1992", "urrc": "浙江.杭州##四川.成都"}),
    # A sub-class at the end of its path.
    11: item({"name": "情感生活$恋爱心语$", "id": "1$11$", "count": "4$3$", "des": "#初恋与暗恋的心事"},
             {"name": "第一次约会前的紧张#暗恋是一个人的事", "id": "1001#1004", "re": "4#1", "pbyte": "2048#1024",
              "byte": "2#1", "view": "120#18", "where": "2010/3/7/GP.1001.htm#2009/8/15/GP.1004.htm",
              "urname": "晴川#阿木", "ursex": "1#1", "uryear": "1985#1979", "urrc": "浙江.杭州#北京.海淀"}),
    # A class page whose names hold no path.
    2: item({"name": "考试心态#时间管理", "id": "21#22", "count": "1#1", "des": "考前的焦虑#拖延与专注"}),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "community")
    os.makedirs(folder, exist_ok=True)
    for number, text in ITEMS.items():
        with open(os.path.join(folder, "C_%d.txt" % number), "w", encoding="utf-8", newline="") as f:
            f.write(text)


if __name__ == "__main__":
    main()
