/*
 * Keeps fixed-size tables of recent strings and of two kinds of block, each slot picked by the
 * value's hash masked to the table size. An incoming value is swapped for the equal one its slot
 * holds, or else becomes that slot's value. Tables are allocated on first use, and clear() frees
 * them.
 */
#include "model/repeated_texts.h"

#include "model/queue_entry.h"

#include <QHash>

namespace {

template <class Block>
void shareIn(std::vector<QExplicitlySharedDataPointer<Block>> &slots, size_t count,
             QExplicitlySharedDataPointer<Block> &block)
{
    if (!block)
        return;
    if (slots.empty())
        slots.resize(count);
    // Masking with count - 1 works as a modulo only because count is a power of two (4096 for the
    // blocks).
    QExplicitlySharedDataPointer<Block> &slot = slots[block->stringsHash() & (count - 1)];
    if (slot == block)
        return; // the same block already
    if (slot && slot->sameStrings(*block))
        block = slot;
    else
        slot = block;
}

} // namespace

RepeatedTexts::RepeatedTexts() = default;
RepeatedTexts::~RepeatedTexts() = default;

void RepeatedTexts::share(QString &text)
{
    if (text.isEmpty() || text.size() > kLongestText)
        return;
    if (m_slots.empty())
        m_slots.resize(kSlots);
    QString &slot = m_slots[qHash(text) & (kSlots - 1)];
    // Same data pointer and length means text already is the held string, so the character
    // comparison below is skipped.
    if (slot.constData() == text.constData() && slot.size() == text.size())
        return; // the same string already
    if (slot == text)
        text = slot;
    else
        slot = text;
}

void RepeatedTexts::shareBlock(QExplicitlySharedDataPointer<EntryRunTexts> &block)
{
    shareIn(m_runBlocks, kBlockSlots, block);
}

void RepeatedTexts::shareBlock(QExplicitlySharedDataPointer<EntryTags> &block)
{
    shareIn(m_tagBlocks, kBlockSlots, block);
}

void RepeatedTexts::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_runBlocks.clear();
    m_runBlocks.shrink_to_fit();
    m_tagBlocks.clear();
    m_tagBlocks.shrink_to_fit();
}
