#ifndef QUIRN__PLUGIN__IDS_HPP
#define QUIRN__PLUGIN__IDS_HPP

namespace QUIRN
{

/*
The names of the messages through which the processor hands its synthesizer to the editor
controller: the controller announces itself, and the processor answers with the address.
*/
constexpr char const* MESSAGE_CONTROLLER_CONNECTED = "QUIRNCtl";
constexpr char const* MESSAGE_SYNTH = "QUIRNSynth";
constexpr char const* ATTRIBUTE_SYNTH = "Synth";

}

#endif
