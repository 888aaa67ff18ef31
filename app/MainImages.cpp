#include "MainImages.h"

#include <QString>

// Static libraries drop a resource nobody refers to; naming its initialiser keeps it. The
// macro must stand outside any namespace.
static void EnsureImagesLoaded() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(ImportServerDataFormU);
        return true;
    }();
    (void)loaded;
}

namespace {

QIcon Image(const char* file) {
    EnsureImagesLoaded();
    return QIcon(QStringLiteral(":/main/images/") + QString::fromLatin1(file));
}

}  // namespace

QIcon MainImage(TMainImage image) {
    static const char* const files[] = {"add.svg",   "delete.svg",  "load.svg",      "save.svg",
                                        "clear.svg", "execute.svg", "procedure.svg", "field.svg"};
    return Image(files[static_cast<int>(image)]);
}

QIcon AcceptButtonImage() { return Image("ok.svg"); }

QIcon CancelButtonImage() { return Image("cancel.svg"); }
