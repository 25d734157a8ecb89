#pragma once
// The common controls: up-down, progress bar, tab control, tool bar, status bar, tool tips, list
// view and tree view (and, in RichEdit.h, the rich edit control). Each is a window class of the
// documented name, drawn here in the classic look, with the documented messages, styles and
// notifications. Controls tell their parent through WM_NOTIFY (an NMHDR first in every
// notification structure), as the tool bar and the up-down also do through WM_COMMAND and
// WM_VSCROLL. The classes are registered by InitCommonControls or InitCommonControlsEx.

#include "platform/gui/controls/CommonBase.h"
#include "platform/gui/controls/UpDown.h"
#include "platform/gui/controls/Progress.h"
#include "platform/gui/controls/TabControl.h"
#include "platform/gui/controls/StatusBar.h"
#include "platform/gui/controls/ToolTips.h"
#include "platform/gui/controls/ToolBar.h"
#include "platform/gui/controls/ListView.h"
#include "platform/gui/controls/TreeView.h"
