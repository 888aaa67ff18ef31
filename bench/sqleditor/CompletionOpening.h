#pragma once

// How long the completion popup takes to open with 10,000 table names and a 10,000-line
// text in the editor, in milliseconds: the median of `openings` openings, each from the
// shortcut to a painted popup.
struct CompletionTimes {
    double nothingTypedMs = 0;    // every table, function, variable and procedure
    double beginningTypedMs = 0;  // the names that begin with a few letters, and every variable
    int nothingTypedItems = 0;
    int beginningTypedItems = 0;
};

// Needs a QApplication (offscreen is enough).
CompletionTimes MeasureCompletionOpenings(int openings);
