#pragma once

// What the application shell sees of a document window: the shell creates,
// numbers, places, opens and lists document windows through this base class
// and never needs the window's own class. DocumentWindowPointer keeps a
// window the way QPointer does, and gives it as the window's own class where
// that class is known.

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstddef>

class DocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    // The design size of the content area; the window's minimum size.
    static constexpr int kDesignWidth = 620;
    static constexpr int kDesignHeight = 700;

    explicit DocumentWindow(QWidget *parent = nullptr) : QMainWindow(parent) { }

    // Reads the document file (documentFile()) into the window; false (and
    // reported) when it cannot be read as a document.
    virtual bool Document_Open() = 0;
    // Closes the window of a document that could not be read, without asking.
    virtual void Document_Discard() = 0;
    // Resizes the window so that its content area has the size.
    virtual void setContentSize(const QSize &size) = 0;
    // The window's index in the shell's table of document windows.
    virtual qint64 documentNumber() const = 0;
    virtual void setDocumentNumber(qint64 number) = 0;
    // The document's title (the window's title without the unsaved-changes mark).
    virtual QString documentTitle() const = 0;
    virtual void setDocumentTitle(const QString &title) = 0;
    // The document file of the window; empty for an untitled document.
    virtual QString documentFile() const = 0;
    virtual void setDocumentFile(const QString &file) = 0;
    // Whether the window is printing its list now: closing it stops the print.
    virtual bool isPrinting() const { return false; }
};

// A guarded pointer to a document window (null once the window is gone). W is
// the window's own class: data(), -> and the conversions give the window as a
// W and need W's definition where they are used; window() never does.
template <class W>
class DocumentWindowPointer {
public:
    DocumentWindowPointer() = default;
    DocumentWindowPointer(std::nullptr_t) { }
    DocumentWindowPointer(DocumentWindow *window) : m_window(window) { }
    DocumentWindowPointer &operator=(DocumentWindow *window)
    {
        m_window = window;
        return *this;
    }
    DocumentWindowPointer &operator=(std::nullptr_t)
    {
        m_window.clear();
        return *this;
    }

    DocumentWindow *window() const { return m_window.data(); }
    bool isNull() const { return m_window.isNull(); }
    explicit operator bool() const { return !m_window.isNull(); }

    W *data() const { return static_cast<W *>(m_window.data()); }
    W *operator->() const { return data(); }
    W &operator*() const { return *data(); }
    operator QPointer<W>() const { return QPointer<W>(data()); }

private:
    QPointer<DocumentWindow> m_window;
};
