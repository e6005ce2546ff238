#include "texts/net_errors.h"

#include <algorithm>
#include <iterator>

namespace Library {
namespace {

struct NetErrorText {
    qint64 code;
    const char *text;
};

// "?\?" keeps the compiler from reading "??)" as a trigraph.
constexpr NetErrorText kNetErrorTexts[] = {
    {100, "Open Transport is not installed."},
    {101, "Error opening connection."},
    {102, "Connection dropped."},
    {103, "Address invalid."},
    {104, "Connection dropped."},
    {-3211, "Open Transport is out of memory."},
    {-3201, "Open Transport cannot be found."},
    {-3216, "Open Transport duplicate found."},
    {-3150, "Invalid address."},
    {-3151, "Incorrect setup."},
    {-3152, "Missing access permission."},
    {-3153, "Bad provider reference."},
    {-3154, "No address was specified."},
    {-3155, "Call issued in wrong state."},
    {-3156, "Sequence specified does not exist."},
    {-3157, "A system error occured."},
    {-3158, "A sequence error occured."},
    {-3159, "Illegal amount of data specified."},
    {-3160, "Passed buffer not big enough."},
    {-3161, "Provider is flow-controlled."},
    {-3162, "No data available."},
    {-3163, "No disconnect indication available."},
    {-3164, "No data error indication available."},
    {-3165, "Bad flag value supplied."},
    {-3166, "No orderly release indication available."},
    {-3167, "Command is not supported."},
    {-3168, "State is changing."},
    {-3169, "Bad structure type request for OTAlloc."},
    {-3170, "Bad endpoint name supplied."},
    {-3171, "Bind to an in-use addr with qlen > 0."},
    {-3172, "Address requested is already in use."},
    {-3173, "Accept failed because of pending listen."},
    {-3174, "Tried to accept on incompatible endpoint."},
    {-3175, "kOTResQlenErr"},
    {-3176, "kOTResAddressErr"},
    {-3177, "kOTQFullErr"},
    {-3178, "Unspecified provider error."},
    {-3179, "Synchronus call at interrupt time."},
    {-3180, "Command cancelled."},
    {-3200, "Permission denied."},
    {-3202, "No such resource."},
    {-3203, "Interrupted systems service."},
    {-3204, "Input/Output error."},
    {-3205, "You do not have internet access."},
    {-3208, "Bad file number."},
    {-3210, "General error - try again."},
    {-3212, "Permission denied (!!)."},
    {-3213, "Bad address."},
    {-3215, "Device/resource busy."},
    {-3218, "No such device."},
    {-3221, "Invalid argument."},
    {-3224, "Not a character device (?\?)."},
    {-3231, "Broken pipe.  Try again."},
    {-3233, "Message size too large for stream (!!)."},
    {-3234, "Call would block, so was aborted (?\?)."},
    {-3236, "kEALREADyErr (?\?)."},
    {-3237, "Socket operation on non-socket (?\?)."},
    {-3238, "Destination address required."},
    {-3239, "Message too long (?\?)."},
    {-3240, "Protocol wrong type for socket."},
    {-3241, "Protocol not available."},
    {-3242, "Protocol not supported."},
    {-3243, "Socket type not supported (?\?)."},
    {-3244, "Operation not supported on socket (?\?)."},
    {-3247, "Address already in use."},
    {-3248, "Can't assign requested address (?\?)."},
    {-3249, "Network is down (!!)."},
    {-3250, "Network is unreachable (!!)."},
    {-3251, "Network dropped connection on reset (!!)."},
    {-3252, "Software caused connection to abort (!!)."},
    {-3253, "Connection reset by peer (!!)."},
    {-3254, "No buffer space available."},
    {-3255, "Socket is already connected."},
    {-3256, "Socket is not connected."},
    {-3257, "Can't send after socket shutdown."},
    {-3258, "Too many references (?\?)."},
    {-3259, "Connection timed out (!!)."},
    {-3260, "Connection refused (!!)."},
    {-3263, "Host is down."},
    {-3264, "No route to host."},
    {-3269, "kEPROTOErr (?\?)."},
    {-3270, "kETIMEErr (?\?)."},
    {-3271, "kENOSRErr (?\?)."},
    {-3272, "kEBADMSGErr (?\?)."},
    {-3273, "kECANCELErr (?\?)."},
    {-3274, "kENOSTRErr (?\?)."},
    {-3275, "kENODATAErr (?\?)."},
    {-3276, "kENINPROGRESSErr (?\?)."},
    {-3277, "kERSCHErr (?\?)."},
    {-3278, "kENOMSGErr (?\?)."},
    {-3279, "kOTClientNotInitedt (?\?)."},
    {-3280, "kOTPortHasDiedErr (?\?)."},
    {-3281, "kOTPortWasRejectErr (?\?)."},
    {-3282, "kOTBadConfigurationErr (?\?)."},
    {-3283, "kOTConfigurationChangeErr (?\?)."},
    {-3284, "kOTUserRequestedErr (?\?)."},
    {-3285, "kOTPortLostConnectionErr (?\?)."},
};

} // namespace

QString OTError(qint64 errorNumber)
{
    const auto row = std::find_if(std::begin(kNetErrorTexts), std::end(kNetErrorTexts),
                                  [errorNumber](const NetErrorText &entry) { return entry.code == errorNumber; });
    return row == std::end(kNetErrorTexts) ? QString() : QString::fromLatin1(row->text);
}

} // namespace Library
