// The classification of a mail server's reply line: its reply code, its
// enhanced status code, the phrases it is read for, and the blacklisting
// words. Whatever a server sends, the answer is one of the result codes.

#include "fuzz_support.h"

#include "smtp/result_codes.h"
#include "smtp/verifier.h"

namespace {

bool knownResult(qint64 code)
{
    using namespace VerifyResultCode;
    for (qint64 known : {kValid, kLooksValid, kBad, kLooksBad, kTimeOut, kUnableToTest, kRetryNotice})
        if (code == known)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QString line = fuzz::utf8(data, size);

    const int code = cVerifier::replyCode(line);
    FUZZ_CHECK(code == 0 || (code >= 0 && code <= 999 && line.at(3) == u' '));

    const VerifyAnswer answer = cVerifier::Response_Handle(line);
    FUZZ_CHECK(knownResult(answer.code));
    FUZZ_CHECK(!answer.text.isEmpty());

    const VerifyAnswer looked = cVerifier::Response_StatusLookup(line.left(16));
    FUZZ_CHECK(knownResult(looked.code) || looked.code == 0);
    cVerifier::isBlacklistingReply(line);
    return 0;
}
