// Keyboard state: the virtual-key codes the layer names, and the toggle keys
// as the window layer last saw them in the application's key events.
#pragma once

#include "Afx.h"

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

// Like GetKeyState: bit 0 is the toggle state of VK_CAPITAL, VK_NUMLOCK and
// VK_SCROLL (off until a key event tells otherwise); 0 for any other key.
short GetKeyState(int nVirtKey);
// Starts watching the key events, once the application object exists; a
// frame calls it as it is made, so its indicators follow from the first key.
void AfxTrackKeyState();
