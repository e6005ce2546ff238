/*
 * Converts a small HTML subset into Qt rich text and shows it in a QLabel. Each font start tag
 * becomes a span carrying CSS built from its attributes. Each closing font tag becomes a closing
 * span, and links get the label's link colour inline. The whole text is wrapped in a div with the
 * line height. Each property setter stores its value and renders again, except character spacing,
 * which works through the widget font.
 */
#include "widgets/graffiti_html_label.h"

#include <QRegularExpression>

namespace {

// The attributes of one `font` start tag as a CSS declaration list.
QString fontStyle(const QString &attributes)
{
    // An attribute is a name, "=", and a value in double quotes, single quotes or none. Only one
    // of captures 2 to 4 matches, so concatenating them yields the value.
    static const QRegularExpression attribute(
        QStringLiteral("(\\w+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    QStringList declarations;
    for (auto it = attribute.globalMatch(attributes); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).toLower();
        QString value = match.captured(2) + match.captured(3) + match.captured(4);
        // Removing semicolons and quotes keeps a value from ending its CSS declaration or the
        // style attribute it is placed into.
        value.remove(QLatin1Char(';')).remove(QLatin1Char('"')).remove(QLatin1Char('\''));
        if (name == u"color")
            declarations << QStringLiteral("color:%1").arg(value);
        else if (name == u"face")
            declarations << QStringLiteral("font-family:'%1'").arg(value);
        else if (name == u"size" && value.toInt() > 0)
            declarations << QStringLiteral("font-size:%1px").arg(value.toInt());
    }
    return declarations.join(QLatin1Char(';'));
}

} // namespace

GraffitiHTMLLabel::GraffitiHTMLLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    // Clicks are forwarded as LinkClick, and with external links off Qt opens nothing.
    connect(this, &QLabel::linkActivated, this, &GraffitiHTMLLabel::LinkClick);
    // Rendering once sets the top-left alignment even before any text is given.
    render();
}

void GraffitiHTMLLabel::setHtmlText(const QString &html)
{
    m_html = html;
    render();
}

void GraffitiHTMLLabel::setTextAlign(int alignment)
{
    m_textAlign = alignment;
    render();
}

void GraffitiHTMLLabel::setLinkColor(const QColor &color)
{
    m_linkColor = color;
    // The palette sets the link colour for Qt, and render() also writes it into every anchor.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Link, color);
    palette.setColor(QPalette::LinkVisited, color);
    setPalette(palette);
    render();
}

void GraffitiHTMLLabel::setCharacterSpacing(double factor)
{
    m_characterSpacing = factor;
    QFont labelFont = font();
    // Absolute spacing adds factor minus 1 pixels: a factor of 1.2 adds 0.2 pixels between
    // letters. Changing the font is enough, so the text is not rendered again.
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, factor - 1.0);
    setFont(labelFont);
}

void GraffitiHTMLLabel::setLineSpacing(double factor)
{
    m_lineSpacing = factor;
    render();
}

QString GraffitiHTMLLabel::toRichText(const QString &html, double lineSpacing, const QColor &linkColor)
{
    static const QRegularExpression fontStart(QStringLiteral("<font\\b([^>]*)>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fontEnd(QStringLiteral("</font\\s*>"), QRegularExpression::CaseInsensitiveOption);
    QString body;
    qsizetype last = 0;
    for (auto it = fontStart.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The text between font tags is copied unchanged.
        body += html.mid(last, match.capturedStart() - last);
        body += QStringLiteral("<span style=\"%1\">").arg(fontStyle(match.captured(1)));
        last = match.capturedEnd();
    }
    body += html.mid(last);
    // Every closing tag becomes a closing span, whether or not it matches an opening tag.
    body.replace(fontEnd, QStringLiteral("</span>"));
    // Qt colours links from the application's palette: the label's link
    // colour goes onto every link itself.
    if (linkColor.isValid()) {
        static const QRegularExpression anchor(QStringLiteral("<a\\b"), QRegularExpression::CaseInsensitiveOption);
        body.replace(anchor, QStringLiteral("<a style=\"color:%1\"").arg(linkColor.name()));
    }
    // A line spacing of 0 or less counts as 1. Traced: 1.5 gives "line-height:150%".
    const int percent = qRound(100.0 * (lineSpacing > 0 ? lineSpacing : 1.0));
    return QStringLiteral("<div style=\"line-height:%1%\">%2</div>").arg(QString::number(percent), body);
}

void GraffitiHTMLLabel::render()
{
    // Codes other than AlignRight and AlignCenter fall back to left alignment.
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (m_textAlign == AlignCenter)
        horizontal = Qt::AlignHCenter;
    else if (m_textAlign == AlignRight)
        horizontal = Qt::AlignRight;
    setAlignment(horizontal | Qt::AlignTop);
    // Empty HTML shows nothing at all, not even the wrapping div.
    QLabel::setText(m_html.isEmpty() ? QString() : toRichText(m_html, m_lineSpacing, m_linkColor));
}
