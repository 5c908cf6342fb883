#pragma once

#include "start_page.h"

#include <QString>
#include <vector>

namespace shell {

// One navigation entry of the main window.
struct NavEntry
{
    enum class Bar { Top, Left };
    enum class Highlight { None, Red, Bold };

    const char *control;     // the label's object name
    const char16_t *caption; // blanks inside are ordinary spaces
    Bar bar;
    int position;      // left on the top bar, top on the left bar
    bool rebuildFirst; // account totals rebuilt before the page opens
    PageId page;
    Highlight highlight;
};

const std::vector<NavEntry> &navigationEntries();

// Tops of the separator lines of the left bar, and their caption (25 underscores).
const std::vector<int> &separatorTops();
QString separatorCaption();

// The links to the vendor's pages, with the distribution tag as query key id.
struct WebLink
{
    const char *control;
    const char16_t *caption;
    NavEntry::Bar bar;
    int position;
    const char *path;
};
const std::vector<WebLink> &webLinks();

} // namespace shell
