#pragma once

#include <QString>

namespace platform {
class PictureBox;
class Timer;
} // namespace platform

// The member's routines on the main window's pages: both logins, the member panel with the day
// information, the new member's account steps, and the account forms and commands. Each is a
// plain function; installMember() puts them under the action names the dispatcher runs.
namespace zub {

void installMember();

// --- Login and member panel ---

// True when a member is signed in, else after the login window signed one in.
bool UrLogin();
void UserCmd_Login();
void UrLoginDone();
void LoginFinished();
void LoginFormShow();
void ShowLoginMsg();
void UserLoginMsgShow(bool show, const QString& text = {});
void UserInfoSettingShow();
// The steps a new member's account still lacks (confirmation, face, basic information, mind age).
void accountSteps();
// Paints the day-information strip for the current member; the HTML line (empty without a
// birth date).
QString paintDayInfo();
// The main window's picture strip of the day information, and the login panel's attention
// timer (null without a main window).
platform::PictureBox* PicBodyInfo();
platform::Timer* TmrLoginSetFocus();
void TmrLoginSetFocus_Timer();

// --- Account forms and commands ---

void NewRegFormShow();
void FbPWFormShow();
void PwResetFormShow();
void ToFriend_FormShow(const QString& testId);
// The password change; `first` for the first-password form, whose old password is the login's.
void UserCmd_PW(bool first);
void UserCmd_PW_Back();
void UserCmd_Info();
void UserCmd_Nickname();
void UserCmd_Maillist();
void UserCmd_Cancel();
void PiloCmd_Reg();
void Card_Use();

// The assistant's web site the registration offers ("SecondLine/AssistantSite",
// "http://pilo.example.com/").
QString assistantSite();

} // namespace zub
