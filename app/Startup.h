#pragma once
#include <memory>

class QApplication;
class TConnectionForm;
class TEditTextForm;
class TImportServerDataForm;

// The program's start-up around the application object, in this order: the request to
// follow the system's light or dark setting, the application object itself (Qt 6
// scales for the screen's density on its own), the C library's number conventions put
// back to "C", the program's name and version, and the dark palette where the platform
// is dark and the style would not follow it. main() and the tests both start the
// program through it.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// The program's forms for as long as it runs: the main window, the shared connection
// dialog (the destination's, and the one that draws the kind icons) and the shared
// report form, created in this order and freed in the reverse one.
class TApplicationForms {
public:
    TApplicationForms();
    ~TApplicationForms();
    TApplicationForms(const TApplicationForms&) = delete;
    TApplicationForms& operator=(const TApplicationForms&) = delete;

    TImportServerDataForm& MainForm() const { return *mainForm_; }

private:
    friend TConnectionForm& ConnectionForm();
    friend TEditTextForm& EditTextForm();

    // Declared in creation order, so they are destroyed in the reverse one.
    std::unique_ptr<TImportServerDataForm> mainForm_;
    std::unique_ptr<TConnectionForm> connectionForm_;
    std::unique_ptr<TEditTextForm> editTextForm_;
};

// The shared instances while a TApplicationForms exists; std::logic_error otherwise.
TConnectionForm& ConnectionForm();
TEditTextForm& EditTextForm();

// Starts the program, shows the main window and runs the event loop until it ends.
int RunApplication(int& argc, char** argv);
