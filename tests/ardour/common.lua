-- What both sessions of the Ardour test share: file helpers, the export and where things live.
-- Loaded by record.lua and reopen.lua with dofile(); run by Ardour's luasession, never alone.

local common = {}

common.TRACK_NAME = "QUIRN"
common.SESSION_NAME = "quirn"
common.EXPORT_PRESET_ID = "3f0a64b4-5d61-4f0c-9d2e-7c1b0e8a4a21"


function common.read_file(path)
  local file = assert(io.open(path, "rb"), "cannot read " .. path)
  local text = file:read("a")
  file:close()
  return text
end


function common.write_file(path, text)
  local file = assert(io.open(path, "wb"), "cannot write " .. path)
  file:write(text)
  file:close()
end


function common.fail(message)
  io.stderr:write("ardour test: " .. message .. "\n")
  os.exit(1)
end


-- The Dummy backend at the score's block size, so that the plug-in renders the same blocks as
-- QUIRN's own host does.
function common.start_engine(block_size)
  AudioEngine:set_backend("None (Dummy)", "", "")
  AudioEngine:set_buffer_size(block_size)
end


function common.check_engine(rate, block_size)
  if Session:nominal_sample_rate() ~= rate or Session:get_block_size() ~= block_size then
    common.fail(string.format("the session runs at %d Hz in %d-sample blocks, not %d Hz in %d",
      Session:nominal_sample_rate(), Session:get_block_size(), rate, block_size))
  end
end


function common.find_instrument()
  local track = Session:route_by_name(common.TRACK_NAME)
  if track:isnil() then common.fail("no track named " .. common.TRACK_NAME) end
  for i = 0, 16 do
    local processor = track:nth_plugin(i)
    if processor:isnil() then break end
    if processor:name() == "QUIRN" then return track, processor end
  end
  common.fail("the track has no QUIRN")
end


-- The index of the plug-in's control input with the given label.
function common.find_parameter(processor, label)
  local plugin = processor:to_insert():plugin(0)
  local input = 0
  for n = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_is_input(n) then
      if plugin:parameter_label(n) == label then return input end
      input = input + 1
    end
  end
  common.fail("QUIRN shows no parameter \"" .. label .. "\"")
end


-- Renders samples [0, length) of the master bus to folder/name.wav as 32-bit float, without
-- dither or normalisation (the preset, export.preset, and its format are in Ardour's config
-- folder; the preset names the file "export.wav").
function common.export(folder, name, length)
  local export = Session:simple_export()
  if not export:set_preset(common.EXPORT_PRESET_ID) then common.fail("no export preset") end
  export:set_range(0, length)
  export:set_folder(folder)
  if not export:check_outputs() or not export:run_export() then common.fail("the export failed") end
  if not os.rename(folder .. "/export.wav", folder .. "/" .. name .. ".wav") then
    common.fail("the export wrote no " .. folder .. "/export.wav")
  end
end


return common
