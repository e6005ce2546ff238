// The application's file types, their filter texts and the tags that a
// file keeps in its extended attributes.

#include "docfile/file_types.h"
#include "platform/file_tags.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(FileTypes, TheFiveTypesAndTheFilterText)
{
    // The text joins the types' keys with ';'; the first is a marked key, the others are type
    // names.
    EXPECT_EQ(gFileTypes::All(), QStringLiteral("#kAppDocTypeDisplayName;special/any;text/plain;"
                                                "text/tab-separated-values;comma-separated-values"));
    // The registry is built on the first call, so the second call must leave the count at five.
    gFileTypes::_Initialize();
    gFileTypes::_Initialize(); // only the first call makes them
    ASSERT_EQ(gFileTypes::AllFileTypes().size(), 5);
    const gFileTypes::FileType *document = gFileTypes::Document();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->displayName, QStringLiteral("Corvane Documents"));
    EXPECT_EQ(document->mimeType, QStringLiteral("application/x-corvane-document"));
    EXPECT_TRUE(document->exported);
    // The text type lists seventeen extensions.
    EXPECT_EQ(gFileTypes::Text()->extensionList().size(), 17);
    EXPECT_TRUE(gFileTypes::TextTabSeparatedValues()->uniformTypeIdentifier.isEmpty());
    // Only the document type is exported.
    for (const gFileTypes::FileType *type : gFileTypes::AllFileTypes()) {
        if (type != document)
            EXPECT_FALSE(type->exported) << qPrintable(type->displayName);
    }
    // The marked key names the document type.
    EXPECT_EQ(gFileTypes::typesOfFilter(gFileTypes::All()), gFileTypes::AllFileTypes());
    // A dialog filter is the display name followed by its patterns in parentheses.
    EXPECT_EQ(gFileTypes::dialogFilter(QStringLiteral("Corvane Documents")), QStringLiteral("Corvane Documents (*.cvq)"));
    EXPECT_TRUE(gFileTypes::dialogFilter(gFileTypes::All()).contains(QStringLiteral("All files (*)")));

    const struct {
        const char *name;
        bool text, any;
    } files[] = {{"list.TEXT", true, true}, {"build.mak", true, true}, {"old.asc", true, true},
                 {"a.tsv", false, true},    {"a.csv", false, true},    {"photo.png", false, true}};
    // matches ignores letter case ("list.TEXT"), and "special/any" admits every name, whatever its
    // extension.
    for (const auto &f : files) {
        EXPECT_EQ(gFileTypes::Text()->matches(QString::fromLatin1(f.name)), f.text) << f.name;
        EXPECT_EQ(gFileTypes::admits(QStringLiteral("special/any"), QString::fromLatin1(f.name)), f.any) << f.name;
    }
    EXPECT_TRUE(gFileTypes::CommaSeparatedValues()->matches(QStringLiteral("x.CSV")));
    // The document filter does not admit a text file.
    EXPECT_FALSE(gFileTypes::admits(QStringLiteral("Corvane Documents"), QStringLiteral("list.txt")));
}

TEST(FileTags, NamesAndTheAttributeText)
{
    const QStringList names = {QStringLiteral("Red"), QStringLiteral("a,b"), QStringLiteral("back\\slash")};
    // Tags are joined with commas, and a comma or backslash inside a name is escaped with a
    // backslash: "a,b" becomes "a\,b".
    EXPECT_EQ(platform::joinTags(names), QStringLiteral("Red,a\\,b,back\\\\slash"));
    EXPECT_EQ(platform::splitTags(platform::joinTags(names)), names);
    // An empty attribute text gives no names, not one empty name.
    EXPECT_TRUE(platform::splitTags(QString()).isEmpty());

    const QString path = QDir(testenv::homeFolder()).filePath(QStringLiteral("tagged.cvq"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A file with no tags gives an empty list, which is a value and not a failure.
    EXPECT_EQ(platform::fileTags(path), QStringList());
    // Writing tags can fail on file systems that do not store user attributes; the rest of the
    // test then means nothing, so it is skipped.
    if (!platform::setFileTags(path, names))
        GTEST_SKIP() << "this file system keeps no user attributes";
    EXPECT_EQ(platform::fileTags(path), names);
    // Setting an empty list removes the tags.
    EXPECT_TRUE(platform::setFileTags(path, {}));
    EXPECT_EQ(platform::fileTags(path), QStringList());
    // A missing file gives no value at all, unlike the empty list of an untagged file.
    EXPECT_FALSE(platform::fileTags(path + QStringLiteral(".missing")).has_value());
}

} // namespace
