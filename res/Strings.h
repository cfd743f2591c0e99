// The string table of Mosaiker; registered with the platform at start-up.
#pragma once

void ResRegisterStrings();
