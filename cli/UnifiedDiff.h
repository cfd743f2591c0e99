// A unified diff of two texts, as diff -u prints it.
#pragma once

#include <cstdio>
#include <string>

// Writes the diff of oldText and newText to out: "--- path" and "+++ path",
// then "@@ -a,b +c,d @@" hunks with nContext lines of context. A line keeps
// its own line end (a CR before the "\n" stays part of the line), so patch
// gives back newText byte for byte. Writes nothing when the texts are equal;
// false when writing failed.
bool WriteUnifiedDiff(std::FILE* out, const std::string& path, const std::string& oldText,
                      const std::string& newText, int nContext = 3);
