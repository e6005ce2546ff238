// The cache that lets rows holding equal texts share one string.

#include "model/repeated_texts.h"

#include <gtest/gtest.h>

namespace {

// A text equal to text in a string of its own.
QString ownCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

} // namespace

TEST(RepeatedTextsTest, AnEqualTextComesBackAsTheStringSeenFirst)
{
    RepeatedTexts texts;
    const QString first = ownCopy(QStringLiteral("Address is Valid"));
    QString again = ownCopy(first);
    ASSERT_NE(again.constData(), first.constData());

    EXPECT_EQ(texts.shared(first).constData(), first.constData());
    texts.share(again);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again.constData(), first.constData());

    // Another text is left as it is, and is the one shared from then on.
    QString other = ownCopy(QStringLiteral("Address is bad"));
    const QChar *otherData = other.constData();
    texts.share(other);
    EXPECT_EQ(other, QStringLiteral("Address is bad"));
    EXPECT_EQ(other.constData(), otherData);
    EXPECT_EQ(texts.shared(ownCopy(other)).constData(), otherData);
}

TEST(RepeatedTextsTest, TextsThatDifferOnlyInCaseOrLengthStayApart)
{
    RepeatedTexts texts;
    const QString valid = texts.shared(ownCopy(QStringLiteral("Valid")));
    for (const QString &near : {QStringLiteral("valid"), QStringLiteral("Valid "), QStringLiteral("Vali")}) {
        const QString kept = texts.shared(ownCopy(near));
        EXPECT_EQ(kept, near);
        EXPECT_NE(kept.constData(), valid.constData());
    }
}

TEST(RepeatedTextsTest, EmptyAndVeryLongTextsAreNotKept)
{
    RepeatedTexts texts;
    QString empty;
    texts.share(empty);
    EXPECT_TRUE(empty.isNull());

    const QString longText(RepeatedTexts::kLongestText + 1, u'x');
    const QString first = texts.shared(longText);
    QString second = ownCopy(longText);
    const QChar *secondData = second.constData();
    texts.share(second);
    EXPECT_EQ(second, longText);
    EXPECT_EQ(second.constData(), secondData);
    EXPECT_NE(second.constData(), first.constData());
}
