// A unified diff of two texts, as diff -u prints it.
#pragma once

#include <string>

// The diff of oldText and newText: "--- path" and "+++ path" (quoted and
// escaped, as DiffHeaderName gives it), then
// "@@ -a,b +c,d @@" hunks with nContext lines of context. A line keeps its own
// line end (a CR before the "\n" stays part of the line), so patch gives back
// newText byte for byte. Empty when the texts are equal.
std::string UnifiedDiff(const std::string& path, const std::string& oldText, const std::string& newText,
                        int nContext = 3);
