/*
 * Defines the class IDs that tell processor and controller apart for hosts.
 */
#include "plugin/plugin.hpp"


namespace QUIRN
{

using namespace Steinberg;

FUID const Vst3Plugin::Processor::ID(0x00565354, 0x4B5A5437, 0x71756972, 0x6E000000);
FUID const Vst3Plugin::Controller::ID(0x00565345, 0x4B5A5437, 0x71756972, 0x6E000000);

}
