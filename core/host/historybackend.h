#pragma once

// The history database behind the host's two playback queries. The program
// has none: the built-in backend answers SXNoHistoryDB. Both calls may come
// from a playback worker's thread.

#include "sxhostintf.h"

namespace scopix {

class THistoryBackend
{
public:
    virtual ~THistoryBackend() = default;
    virtual int GetDBParamByPasspEx(const TPasspHead &Head, TSXDBParam &Param) = 0;
    virtual int GetDBParamsOneSampleExUTC(const char *Source, int Count, const int *IDs,
                                          TDateTime TimeUTC, int Mode, int A, int B,
                                          TSXSampleCallback Callback, void *UserData) = 0;
};

class TNoHistoryBackend : public THistoryBackend
{
public:
    int GetDBParamByPasspEx(const TPasspHead &, TSXDBParam &) override { return SXNoHistoryDB; }
    int GetDBParamsOneSampleExUTC(const char *, int, const int *, TDateTime, int, int, int,
                                  TSXSampleCallback, void *) override
    {
        return SXNoHistoryDB;
    }
};

} // namespace scopix
