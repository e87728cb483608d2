// The user-interface seam that the model and the renderer talk through.
//
// Owns nothing. The model store and the STL reader call these operations; the Qt frame, the
// console (`kelto --info`) and the tests' recording double implement them. Every call happens
// on the UI thread. Texts are UTF-8.
#pragma once

#include <stdexcept>
#include <string>

namespace kelto {

class Ui {
public:
    virtual ~Ui() = default;

    // A modal message box with an OK button; returns when the user acknowledged it.
    virtual void message_box(const std::string& text) = 0;

    // The right-hand status pane of the main frame.
    virtual void show_status_text(const std::string& text) = 0;

    // The load-progress indicator: shown with the facet-count text for large files,
    // moved through 0..99, closed when the reader returns (on success and failure alike).
    virtual void progress_show(const std::string& count_text) = 0;
    virtual void progress_set(int position) = 0;
    virtual void progress_close() = 0;
    // Whether the user has asked, since the indicator was shown, to stop the read (its cancel
    // button, Escape, closing the window). The reader asks after every move of the bar.
    virtual bool progress_cancelled() { return false; }
};

// A read stopped by the user: it ends the command that started it without a message, and the
// store stays as it was before the file.
class ReadCancelled : public std::runtime_error {
public:
    ReadCancelled() : std::runtime_error("read cancelled") {}
};

// A file error: it ends the command that started the read, after the message is shown in the
// framework's error box. The store stays as it was before the command.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file could not be opened.
class FileOpenError : public FileError {
public:
    using FileError::FileError;
};

// A binary file ended before its last declared facet.
class FileEndError : public FileError {
public:
    using FileError::FileError;
};

}  // namespace kelto
