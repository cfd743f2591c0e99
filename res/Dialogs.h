// The dialog templates of Mosaiker (100, 103, 109, 110) and the about box's
// hand cursor (136); registered with the platform at start-up, after the
// string table.
#pragma once

void ResRegisterDialogs();
