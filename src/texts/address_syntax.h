#pragma once

// The address syntax test that admits every address into a document, and the
// search for an address candidate in a line of text.
//
// The pipeline for one line of an address file: ValidLine (is the line worth
// scanning?), ExtractMailFromText (which word is the address?), then
// ValidMailAddress (is that word acceptable?). ExtractMailFromText does not
// validate what it returns; its callers always do.
//
// All functions are pure, keep no state and may run on any thread at once.
// Every search and replacement ignores letter case, for all Unicode letters
// (so "Received:" also matches "RECEIVED:", and the letter \u00EA matches
// \u00CA). Lengths count characters (code points), not UTF-16 units.

#include <QString>

namespace ZovaVizozirAda_v1_Lite {

// True when the text is an acceptable e-mail address: exactly one "@", not at
// either end; a "." in the part after it; no "@." and no "." at the end; no
// character of the local part, the domain or the top-level domain (the part
// after the last ".", at least 2 characters) in the set forbidden there; and
// no control character (U+0000-U+001F, U+007F-U+009F) nor the replacement
// character U+FFFD anywhere. The text is not trimmed: blanks are ordinary
// characters. No limits on lengths or labels.
bool ValidMailAddress(const QString &address);

// The first blank-delimited word around an "@" that contains a "." in the
// line after ZapBadChars; when no such word exists, the last word tried
// (one without a dot); the empty text when the line holds no "@".
QString ExtractMailFromText(const QString &line);

// True when the line holds an "@" and none of the mail-header markers
// ("Received:", "Message-id:", "with ESMTP id <" ...).
bool ValidLine(const QString &line);

// The text with double quotes, the letter \u00CA, header prefixes ("From: ",
// "To: ", "Cc: ", "MailTo: "), escapes ("=3D", "%20", "&gt;" ...), brackets,
// separators and control characters turned into blanks, then trimmed.
QString ZapBadChars(const QString &text);

// The text with "/", header prefixes, escapes, markup characters, double
// quotes, the letter \u00CA and control characters turned into blanks, then
// trimmed.
QString ZapGremlins(const QString &text);

} // namespace ZovaVizozirAda_v1_Lite
