#pragma once

// Sharing of the texts that many rows of the address list hold alike.
//
// A run writes the same words into most rows ("Found", "Done", "Valid"...),
// the same mail exchangers and DNS reply into every row of a domain, and
// servers answer many addresses with the same reply; a document read back
// from its file holds each of those texts once per row. Every such text is
// a string of its own unless it was copied from one another. RepeatedTexts
// remembers the texts written lately and hands back the one it holds when an
// equal text comes again, so that the rows share one string.
//
// It is a cache, not a catalogue: a fixed number of slots chosen by the
// text's hash, each holding the last text that came to it. A text that
// repeats stays in its slot and is shared; a text that never repeats (an
// address) only passes through. Its memory is bounded: at most kSlots
// strings of at most kLongestText characters are held beyond the rows' own.
// What a row shows or a document saves never changes: a text is only ever
// replaced by an equal one.
//
// The same is done for whole blocks of a row's texts (the texts a run wrote,
// the tags), which rows share as long as none of them writes: a block comes
// back as the one held lately with the very same strings. Strings count as
// the same only when they are one string (texts shared through share()
// are), so the comparison takes a pointer per text, and a block is never
// replaced by one with other texts.
//
// Main thread only, like the list it serves.

#include <QExplicitlySharedDataPointer>
#include <QString>

#include <vector>

class EntryRunTexts;
class EntryTags;

class RepeatedTexts {
public:
    static constexpr size_t kSlots = 8192;
    static constexpr qsizetype kLongestText = 64 * 1024;

    // Makes text share the string of an equal text seen lately; otherwise
    // remembers text for the next time. Empty and very long texts are left
    // as they are.
    void share(QString &text);
    // The same, for a text given by reference to a constant.
    QString shared(const QString &text)
    {
        QString copy = text;
        share(copy);
        return copy;
    }

    // Makes block the one held lately with the same strings; otherwise
    // remembers block for the next time.
    void shareBlock(QExplicitlySharedDataPointer<EntryRunTexts> &block);
    void shareBlock(QExplicitlySharedDataPointer<EntryTags> &block);

    // Forgets every text and block held.
    void clear();

    RepeatedTexts();
    ~RepeatedTexts();
    RepeatedTexts(const RepeatedTexts &) = delete;
    RepeatedTexts &operator=(const RepeatedTexts &) = delete;

private:
    static constexpr size_t kBlockSlots = 4096;

    std::vector<QString> m_slots; // made at the first text
    std::vector<QExplicitlySharedDataPointer<EntryRunTexts>> m_runBlocks; // made at the first block
    std::vector<QExplicitlySharedDataPointer<EntryTags>> m_tagBlocks;
};
