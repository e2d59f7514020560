#pragma once

#include <QImage>

// The test library's picture store: the window icon and the pictures of its painted buttons,
// drawn by the program once per process.
namespace qemtest {

struct PictureStore {
    QImage Icon;
    QImage ImgIcoSmall;  // the small icon of the message box's title band
    QImage CmdCLose[2];  // close button: normal, pressed (13 x 13 pixels)
    QImage CmdPause[2];  // pause button: normal, pressed
    QImage ImgClose[2];  // the same buttons as whole pictures
    QImage ImgPause[2];
    QImage ImgLeft[2];   // command-button icons (20 x 22 pixels): normal, hover/pressed[, disabled]
    QImage ImgRight[2];
    QImage ImgHelp[3];
    QImage ImgCopy[3];
    QImage ImgCancel[3]; // message-box buttons: normal, hover/pressed, disabled
    QImage ImgOk[3];
    QImage ImgSela[8];   // key letters A to H of the answer buttons: normal
    QImage ImgSelb[8];   // red (hover)
    QImage ImgSelc[8];   // pressed and disabled
    QImage ImgMouse;     // the hand pointer of answer controls
};

const PictureStore& FrmImg();

} // namespace qemtest
