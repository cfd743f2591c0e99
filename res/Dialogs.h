// The dialog templates of Mosaiker (100, 103, 109, 110) and the about box's
// hand cursor (136), registered with the platform's resources at start-up.
#pragma once

void ResRegisterDialogs();
