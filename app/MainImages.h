#pragma once
#include <QIcon>

// The main window's image list, in its order; the SQL editor dialogs take the last three.
enum class TMainImage {
    Add,        // 0
    Delete,     // 1
    Load,       // 2
    Save,       // 3
    Clear,      // 4
    Execute,    // 5: the SQL editor's "Execute" tool button
    Procedure,  // 6: the completion icon of procedures
    Field,      // 7: the completion icon of fields
};

QIcon MainImage(TMainImage image);

// The pictures of the two bottom buttons.
QIcon AcceptButtonImage();
QIcon CancelButtonImage();
