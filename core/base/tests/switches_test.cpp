/*
 * Runs ParseSwitches over a table of argument lists and compares the resulting flags with the
 * expected ones, whatever the position and letter case of the words.
 */
#include "qtgtest.h"
#include "switches.h"

#include <gtest/gtest.h>

using namespace scopix;

using scopix::ParseSwitches;
using scopix::Switches;

namespace {
// Starts from a default Switches and raises the named members, so an expected value also states
// that the flags not listed keep their defaults.
Switches Make(std::initializer_list<bool Switches::*> on)
{
    Switches s;
    for (auto m : on)
        s.*m = true;
    return s;
}
} // namespace

TEST(Switches, ParsedFromAnyPlaceAndCase)
{
    struct Case
    {
        QStringList args;
        Switches expected;
    };
    const Case cases[] = {
        {{}, Switches()},
        {{"-onecopy"}, Make({&Switches::oneCopy})},
        {{"/ONECOPY"}, Make({&Switches::oneCopy})},
        {{"project.sop", "-OneCopy"}, Make({&Switches::oneCopy})},
        {{"/log", "-NoSound", "/nosplash"},
         Make({&Switches::log, &Switches::noSound, &Switches::noSplash})},
        {{"-HIGHPRIORITY", "/regmo", "-RegAL"},
         Make({&Switches::highPriority, &Switches::regMO, &Switches::regAL})},
        // Not switches: no lead character, another lead, longer or shorter words, paths.
        {{"OneCopy", "+Log", "--Log", "-Logs", "-Lo", "/home/user/Log", "-", "/"}, Switches()},
        {{"/Log/"}, Switches()},
    };
    // The joined arguments identify the failing case, since the cases carry no names.
    for (const Case &c : cases)
        EXPECT_EQ(ParseSwitches(c.args), c.expected) << c.args.join(' ').toStdString();
}
