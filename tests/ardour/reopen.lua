-- The second session of the Ardour test: the saved session reopened in a new process. Notes
-- what the pitch wheel parameter reads, then exports the score again (the player now sends no
-- controller: its level must come back with the plug-in's state).
--
--   luasession reopen.lua DIR
--
-- Writes DIR/wheel (the parameter's value in percent) and DIR/second.wav.

local dir = arg[1]
local common = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "common.lua")
local length = tonumber(common.read_file(dir .. "/length"))
local reference = common.read_file(dir .. "/reference.score")
local rate = tonumber(reference:match("rate (%S+)"))
local block_size = tonumber(reference:match("block (%S+)"))

common.start_engine(block_size)
load_session(dir .. "/session", common.SESSION_NAME)
common.check_engine(rate, block_size)

local _, instrument = common.find_instrument()
local wheel = ARDOUR.LuaAPI.get_processor_param(instrument,
  common.find_parameter(instrument, "Pitch Wheel"))
common.write_file(dir .. "/wheel", string.format("%.17g\n", wheel))

common.export(dir, "second", length)
