// Translation files made by a test: the messages written as a .ts, then
// turned into a .qm by Qt's lrelease, as the build makes the program's.
#pragma once

#include <string>
#include <vector>

struct TEST_MESSAGE {
    std::string context;
    std::string source;      // as the program writes it
    std::string translation; // UTF-8
};

// Writes the .qm at qmPath (its .ts beside it); false, with lrelease's
// output on stderr, when lrelease fails.
bool MakeTranslationFile(const std::string& qmPath, const std::vector<TEST_MESSAGE>& messages);
