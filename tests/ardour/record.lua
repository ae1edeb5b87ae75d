-- The first session of the Ardour test, as a user would make it: a MIDI track with QUIRN as its
-- instrument and the patch loaded as a preset, a player in front of it that plays the score
-- (and sends the volume controller, CC 7, as MIDI), the pitch wheel parameter set by hand; then
-- an export of the whole score, and the session saved.
--
--   luasession record.lua DIR SCORE PATCH WHEEL_PERCENT CC7_VALUE
--
-- Writes DIR/session (the session), DIR/first.wav (the export), DIR/reference.score (the same
-- performance as a score for QUIRN's own host: the notes as MIDI carries them, the wheel and
-- the controller at the start) and DIR/length (the export's length in samples). The player is
-- DIR/config/ardour7/scripts/score_player.lua, generated here from the score.

local dir, score_path, patch_path, wheel_percent, cc7_value = arg[1], arg[2], arg[3],
  tonumber(arg[4]), tonumber(arg[5])
local common = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "common.lua")

local PRESET_NAME = "QUIRN test patch"

-- Silence before the first note, so that the wheel and the controller have reached their
-- levels (a controller moves over the block in which it changes) when the notes start.
local LEAD_IN_BLOCKS = 4


-- A score of QUIRN's own host (tools/host/main.cpp describes the format) with notes only: this
-- test sets the wheel and the controller itself.
local function read_score(path)
  local score = { rate = 44100, block = 256, notes = {}, length = nil }
  local line_number = 0
  for line in (common.read_file(path) .. "\n"):gmatch("([^\n]*)\n") do
    line_number = line_number + 1
    local words = {}
    for word in line:gsub("#.*", ""):gmatch("%S+") do words[#words + 1] = word end
    local command, numbers = words[1], {}
    for i = 2, #words do numbers[#numbers + 1] = tonumber(words[i]) end
    if command == "rate" then score.rate = numbers[1]
    elseif command == "block" then score.block = numbers[1]
    elseif command == "end" then score.length = numbers[1]
    elseif command == "note" then
      score.notes[#score.notes + 1] = { start = numbers[1], length = numbers[2], key = numbers[3],
        velocity = numbers[4] }
    elseif command ~= nil then
      common.fail(string.format("%s line %d: cannot play \"%s\"", path, line_number, line))
    end
  end
  return score
end


-- MIDI carries a velocity in 7 bits, which the host hands on as a 32-bit float.
local function as_midi_velocity(velocity)
  local byte = math.max(1, math.min(127, math.floor(velocity * 127 + 0.5)))
  return byte, string.unpack("<f", string.pack("<f", byte / 127))
end


-- Each note on and off at its time in seconds (in the order of QUIRN's host: by time, note ons
-- and offs in the order of the score at equal times), as the reference score and the player
-- share them.
local function performance(score, lead_in)
  local events = {}
  for i, note in ipairs(score.notes) do
    local byte, velocity = as_midi_velocity(note.velocity)
    local start = note.start + lead_in
    events[#events + 1] = { time = start, order = 2 * i, status = 0x90, key = note.key,
      byte = byte, note = note, velocity = velocity, start = start }
    events[#events + 1] = { time = start + note.length, order = 2 * i + 1, status = 0x80,
      key = note.key, byte = 0 }
  end
  table.sort(events, function (a, b)
    if a.time ~= b.time then return a.time < b.time end
    return a.order < b.order
  end)
  return events
end


local function write_reference_score(path, score, events, length, wheel, cc7)
  local lines = { string.format("rate %.17g", score.rate), string.format("block %d", score.block),
    string.format("pitch 0 %.17g", wheel), string.format("cc 0 7 %.17g", cc7) }
  for _, event in ipairs(events) do
    if event.status == 0x90 then
      lines[#lines + 1] = string.format("note %.17g %.17g %d %.17g", event.start,
        event.note.length, event.key, event.velocity)
    end
  end
  lines[#lines + 1] = string.format("end %.17g", length)
  common.write_file(path, table.concat(lines, "\n") .. "\n")
end


-- A Lua DSP processor that plays the events at the samples where QUIRN's host places them: in
-- the block that contains time * rate, at round(time * rate) within it. Its one control sends
-- CC 7 with that value at the start of the export (-1 sends nothing).
local function write_player(path, events, rate)
  local rows = {}
  for _, event in ipairs(events) do
    rows[#rows + 1] = string.format("{%.17g,%d,%d,%d}", event.time * rate, event.status,
      event.key, event.byte)
  end
  common.write_file(path, [[
ardour { ["type"] = "dsp", name = "QUIRN Test Score Player", category = "Utility",
  license = "MIT", author = "QUIRN", description = [=[Plays the score of QUIRN's Ardour test]=] }

local EVENTS = {]] .. table.concat(rows, ",\n") .. [[}

function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end

function dsp_params ()
  return { { type = "input", name = "CC 7 at start", min = -1, max = 127, default = -1, integer = true } }
end

function dsp_run (_, _, n_samples)
  if not Session:transport_rolling () then return end
  local first = Session:transport_sample ()
  local last = first + n_samples
  local out = 1
  local cc7 = CtrlPorts:array ()[1]
  if first == 0 and cc7 >= 0 then
    midiout[out] = { time = 1, data = { 0xb0, 7, math.floor (cc7) } }
    out = out + 1
  end
  for _, event in ipairs (EVENTS) do
    local at = event[1]
    if at >= first and at < last then
      local nearest = math.floor (at)
      if at - nearest >= 0.5 then nearest = nearest + 1 end
      local offset = math.min (nearest - first, n_samples - 1)
      midiout[out] = { time = offset + 1, data = { event[2], event[3], event[4] } }
      out = out + 1
    end
  end
end
]])
end


-- The patch as a VST 3 preset file (the plug-in's class, then its state as the one chunk) where
-- hosts look for the user's presets of a plug-in.
local function write_preset(info, name, state)
  local HEADER_SIZE = 48
  local folder = string.format("%s/.vst3/presets/%s/%s", os.getenv("HOME"), info.creator, info.name)
  local preset = "VST3" .. string.pack("<i4", 1) .. info.unique_id
    .. string.pack("<i8", HEADER_SIZE + #state) .. state
    .. "List" .. string.pack("<i4", 1) .. "Comp" .. string.pack("<i8<i8", HEADER_SIZE, #state)
  if #info.unique_id ~= 32 then common.fail("unexpected class id " .. info.unique_id) end
  os.execute(string.format("mkdir -p '%s'", folder))
  common.write_file(folder .. "/" .. name .. ".vstpreset", preset)
end


local score = read_score(score_path)
local lead_in = LEAD_IN_BLOCKS * score.block / score.rate
local events = performance(score, lead_in)
local length_seconds = (score.length or (events[#events].time - lead_in + 2.0)) + lead_in
local length = math.ceil(length_seconds * score.rate)
local cc7 = string.unpack("<f", string.pack("<f", cc7_value / 127))

write_reference_score(dir .. "/reference.score", score, events, length_seconds,
  wheel_percent / 100, cc7)
write_player(dir .. "/config/ardour7/scripts/score_player.lua", events, score.rate)
common.write_file(dir .. "/length", string.format("%d\n", length))

common.start_engine(score.block)
create_session(dir .. "/session", common.SESSION_NAME, score.rate)
common.check_engine(score.rate, score.block)

local info = ARDOUR.LuaAPI.new_plugin_info("QUIRN", ARDOUR.PluginType.VST3)
if info:isnil() then common.fail("Ardour does not know QUIRN (was the bundle scanned?)") end

write_preset(info, PRESET_NAME, common.read_file(patch_path))

local preset = nil
for record in info:get_presets(false):iter() do
  if record.label == PRESET_NAME then preset = record end
end
if preset == nil then common.fail("Ardour lists no QUIRN preset \"" .. PRESET_NAME .. "\"") end

local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
  ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, preset, nil, 1, common.TRACK_NAME,
  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
if tracks:size() ~= 1 then common.fail("cannot make the MIDI track") end

local track, instrument = common.find_instrument()
local player = ARDOUR.LuaAPI.new_luaproc(Session, "QUIRN Test Score Player")
if player:isnil() then common.fail("cannot make the score player") end
track:add_processor_by_index(player, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param(player, 0, cc7_value)

ARDOUR.LuaAPI.set_processor_param(instrument, common.find_parameter(instrument, "Pitch Wheel"),
  wheel_percent)

common.export(dir, "first", length)

-- The controller has reached the plug-in; the reopened session must not send it again.
ARDOUR.LuaAPI.set_processor_param(player, 0, -1)
Session:save_state("", false, false, false, false, false)
