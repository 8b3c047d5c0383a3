// Files dropped on a window from the desktop: a window that accepts files gets WM_DROPFILES with a drop
// handle in WParam, whose file names DragQueryFile reads while the message is handled.
#pragma once

#include "framework/rtl/Types.h"
#include "framework/rtl/WinApi.h"

using HDROP = void*;

// Lets a window (and the controls inside it that take no drops themselves) receive dropped files.
void DragAcceptFiles(HWND Wnd, BOOL Accept);
// Index 0xFFFFFFFF: the number of files. Otherwise the length of file Index's name, stored in FileName
// when given; 0 for an index beyond the files.
UINT DragQueryFile(HDROP Drop, UINT Index, String* FileName);
// Where the files were dropped, in the window's client coordinates; TRUE.
BOOL DragQueryPoint(HDROP Drop, TPoint* Point);
// Ends the use of the handle (the handle lives only while WM_DROPFILES is handled).
void DragFinish(HDROP Drop);
