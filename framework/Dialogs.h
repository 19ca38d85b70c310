#pragma once
// The program's message boxes (ShowError, AskYesNo, MessageDlg, SetMessageHook) live with the
// widget layer; this header stays for the framework's includes.
#include "platform/widgets/MsgDlg.h"
