#pragma once

#include <QString>

// Short English texts for the error numbers of a network connection: the
// socket layer's own codes 100 to 104 and the Open Transport codes -3150 to
// -3285. The texts are fixed and not translated.
namespace Library {

// The text for the error number, or the empty text for a number without one.
QString OTError(qint64 errorNumber);

} // namespace Library
