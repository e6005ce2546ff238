#pragma once

// A label that shows a small HTML subset: `font` with color, face and size
// (size in pixels of the design), `b`, `i`, `u`, `a href` and `br`. Its Text is that HTML
// as the program wrote it; the label turns it into Qt rich text to show it.
// A click on a link raises LinkClick with the link's href, unchanged; the
// label opens nothing itself. The label never takes the keyboard focus.
//
// Only texts of the program (catalogue texts) may be shown here: outside
// text belongs in plain-text labels.

#include <QColor>
#include <QLabel>
#include <QString>

class GraffitiHTMLLabel : public QLabel {
    Q_OBJECT
public:
    // Horizontal alignment codes of TextAlign.
    enum TextAlignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

    explicit GraffitiHTMLLabel(QWidget *parent = nullptr);

    // The HTML text; setting it shows it.
    QString Text() const { return m_html; }
    void setHtmlText(const QString &html);

    int TextAlign() const { return m_textAlign; }
    void setTextAlign(int alignment);
    QColor LinkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    // The letter spacing (1 = normal; each tenth above it adds a tenth of a
    // pixel between letters) and the line height as a multiple of the
    // normal one.
    double CharacterSpacing() const { return m_characterSpacing; }
    void setCharacterSpacing(double factor);
    double LineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double factor);

    // The Qt rich text the label shows for the HTML subset.
    static QString toRichText(const QString &html, double lineSpacing, const QColor &linkColor = QColor());

Q_SIGNALS:
    void LinkClick(const QString &url);

private:
    void render();

    QString m_html;
    int m_textAlign = AlignLeft;
    QColor m_linkColor = QColor(0x00, 0x00, 0xEE);
    double m_characterSpacing = 1.0;
    double m_lineSpacing = 1.0;
};
