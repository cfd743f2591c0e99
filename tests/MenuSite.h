// A small hand-written site as a new user brings it: a menu pasted into
// every page, its links made by hand for each folder depth, two copies
// edited since; a tracker the same everywhere; a footer between comments.
// For the tests of Find Shared Blocks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "TestUtil.h"

namespace menusite {

// The menu as a page root folders below the top has it.
inline std::string Menu(const std::string& root, const std::string& extra = "")
{
    return "<script type=\"text/javascript\" id=\"menu\">\n"
           "document.write('<a href=\"" +
           root + "index.html\">Home</a>');\n" + "document.write(' | <a href=\"" + root +
           "Projects/list.html\">Projects</a>');\n" + "document.write(' | <a href=\"" + root +
           "Projects/old/list.html\">Old projects</a>');\n" + extra + "document.write(' | <a href=\"" + root +
           "contact.html\">Contact</a>');\n" + "</script>\n";
}

inline std::string Tracker()
{
    return "<script type=\"text/javascript\">\n"
           "var _count = _count || [];\n"
           "_count.push(['page', location.pathname]);\n"
           "</script>\n";
}

inline std::string Footer()
{
    return "<!-- footer -->\n"
           "<p class=\"footer\">The Club, Main Street 1</p>\n"
           "<p class=\"footer\">Open on Tuesdays</p>\n"
           "<!-- /footer -->\n";
}

struct Page {
    std::string rel;  // under site/
    std::string root; // its way back to the top
    std::string menu; // the menu it holds
};

// The pages: four in the top folder, four in Projects/, three in
// Projects/old/; one copy of Projects/ has an item more, one of the top a
// word changed.
inline std::vector<Page> Pages()
{
    const std::string extra = "document.write(' | <a href=\"../Projects/new.html\">New</a>');\n";
    std::string typo = Menu("");
    typo.replace(typo.find("Contact"), 7, "Contacts");
    return {
        {"index.html", "", Menu("")},
        {"about.html", "", Menu("")},
        {"news.html", "", Menu("")},
        {"contact.html", "", typo},
        {"Projects/list.html", "../", Menu("../")},
        {"Projects/a.html", "../", Menu("../")},
        {"Projects/b.html", "../", Menu("../")},
        {"Projects/new.html", "../", Menu("../", extra)},
        {"Projects/old/list.html", "../../", Menu("../../")},
        {"Projects/old/x.html", "../../", Menu("../../")},
        {"Projects/old/y.html", "../../", Menu("../../")},
    };
}

inline std::string PageText(const Page& page, const std::string& menu)
{
    return "<html>\n<head>\n<title>" + page.rel + "</title>\n" + Tracker() + "</head>\n<body>\n" + menu +
           "<h1>" + page.rel + "</h1>\n<p>Text of " + page.rel + " alone.</p>\n" + Footer() +
           "</body>\n</html>\n";
}

// Writes the site under folder (site/ then holds the pages).
inline void Write(const std::string& folder)
{
    for (const Page& page : Pages()) {
        const std::string path = folder + "site/" + page.rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, PageText(page, page.menu));
    }
}

} // namespace menusite
