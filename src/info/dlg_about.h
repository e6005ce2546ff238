#pragma once

// The about window: the application icon, the product name, the version
// line, the maker's logo and the copyright line, in a small window of fixed
// size with a tools button at the top right. The tools button's menu opens
// the licence agreement or restores the factory settings. One window at a
// time, not modal.

#include <QWidget>

class DesktopCanvas;
class QFrame;
class QLabel;
class QMenu;

class Dlg_About : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 233;

    // The about window: the open one, or a new one.
    static Dlg_About *instance();
    static Dlg_About *existing();

    QLabel *ST_Version() const { return m_version; }
    QLabel *StaticText1() const { return m_copyright; }
    QLabel *StaticText7() const { return m_name; }
    DesktopCanvas *Canvas1() const { return m_icon; }
    DesktopCanvas *CV_Tools() const { return m_tools; }
    DesktopCanvas *Canvas4() const { return m_logo; }
    QFrame *Separator1() const { return m_separator1; }
    QFrame *Separator2() const { return m_separator2; }

    // The copyright line: the notice with each line break shown as " - ".
    static QString copyrightLine(const QString &notice);

    // The tools button was pressed: the menu at the mouse pointer, then the
    // chosen command. Always false (the press is not kept).
    bool CV_Tools_MouseDown(int x, int y);
    // The tools menu's two commands.
    void ShowLicenseAgreement();
    void RestoreFactorySettings();
    // The File menu's Close while the window is in front (Ctrl+W here).
    bool _FileClose_Action();

    // The menu that the tools button shows (built anew for every press);
    // public for its tests.
    static QMenu *buildToolsMenu(QWidget *parent);

private:
    Dlg_About();
    ~Dlg_About() override;

    void Layout();
    void CreateControls();
    void Canvas4_Paint(QPainter &graphics);

    QLabel *m_version = nullptr;
    QLabel *m_copyright = nullptr;
    QLabel *m_name = nullptr;
    DesktopCanvas *m_icon = nullptr;
    DesktopCanvas *m_tools = nullptr;
    DesktopCanvas *m_logo = nullptr;
    QFrame *m_separator1 = nullptr;
    QFrame *m_separator2 = nullptr;
};
