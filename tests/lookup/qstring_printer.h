#pragma once

// Texts in the messages of failed expectations, readable. Every test file of
// this folder includes it, so that all of them print texts alike.

#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
