/*
 * Shares the storage of repeated short texts through a fixed hash table of slots. A text equal to
 * its slot takes the slot's string; any other text replaces the slot.
 */
#include "document/repeated_texts.h"

#include <QHash>

void RepeatedTexts::share(QString &text)
{
    if (text.isEmpty() || text.size() > kLongestText)
        return;
    if (m_slots.empty())
        m_slots.resize(kSlots);
    QString &slot = m_slots[qHash(text) & (kSlots - 1)];
    if (slot.constData() == text.constData() && slot.size() == text.size())
        return; // the same string already
    if (slot == text)
        text = slot;
    else
        slot = text;
}

void RepeatedTexts::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
}
