-- The verdicts of the Ardour test: the pitch wheel parameter read after reopening against the
-- value set before saving, and both exports against the render of QUIRN's own host and against
-- each other, sample by sample; that render must also differ clearly from the ones without the
-- wheel's or the controller's level, or the restore checks would prove nothing. Exits 1 when
-- any check fails.
--
--   luasession compare.lua DIR WHEEL_PERCENT
--   (reads DIR/wheel and DIR/{first,second,reference,without-pitch,without-cc}.wav)

local dir, wheel_percent = arg[1], tonumber(arg[2])
local common = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "common.lua")

-- The same performance plays the same samples, whichever host gives it and whether the session
-- was reopened: the host's levels and the patch's parameters come back as the numbers they were.
local TOLERANCE = 0
local CLEAR_DIFFERENCE = 1e-3


-- The samples of a 32-bit float WAV file, both channels interleaved.
local function read_wav(path)
  local bytes = common.read_file(path)
  if bytes:sub(1, 4) ~= "RIFF" or bytes:sub(9, 12) ~= "WAVE" then common.fail(path .. " is no WAV file") end
  local at, format, bits = 13, nil, nil
  while at + 8 <= #bytes do
    local id, size = bytes:sub(at, at + 3), string.unpack("<I4", bytes, at + 4)
    if id == "fmt " then
      format, bits = string.unpack("<I2", bytes, at + 8), string.unpack("<I2", bytes, at + 22)
    elseif id == "data" then
      if format ~= 3 or bits ~= 32 then common.fail(path .. " does not hold 32-bit float samples") end
      local samples = {}
      for i = 1, size // 4 do samples[i] = string.unpack("<f", bytes, at + 4 + 4 * i) end
      return samples
    end
    at = at + 8 + size + size % 2
  end
  common.fail(path .. " has no samples")
end


local function difference(a, b)
  local count, largest = 0, 0.0
  if #a ~= #b then return math.huge, math.huge end
  for i = 1, #a do
    local d = math.abs(a[i] - b[i])
    if d ~= d or d > 0 then count = count + 1 end
    if not (d <= largest) then largest = d end
  end
  return largest, count
end


local reference = read_wav(dir .. "/reference.wav")
local status = 0

local wheel = tonumber(common.read_file(dir .. "/wheel"))
local wheel_verdict = math.abs(wheel - wheel_percent) <= 1e-3 and "ok" or "FAILED"
print(string.format("%s: Pitch Wheel set to %g %% reads %g %% after reopening", wheel_verdict,
  wheel_percent, wheel))
if wheel_verdict ~= "ok" then status = 1 end

local first = read_wav(dir .. "/first.wav")
local second = read_wav(dir .. "/second.wav")
for _, case in ipairs({
  { "first export against QUIRN's host", first, reference },
  { "second export against QUIRN's host", second, reference },
  { "second export against the first", second, first },
}) do
  local largest, count = difference(case[2], case[3])
  local verdict = largest <= TOLERANCE and "ok" or "FAILED"
  print(string.format("%s: %s: %d of %d samples differ, by %.3g at most", verdict, case[1],
    count, #case[3], largest))
  if verdict ~= "ok" then status = 1 end
end

for _, case in ipairs({ { "pitch", "the wheel" }, { "cc", "the controller" } }) do
  local largest = difference(read_wav(dir .. "/without-" .. case[1] .. ".wav"), reference)
  local verdict = largest >= CLEAR_DIFFERENCE and "ok" or "FAILED"
  print(string.format("%s: without %s level the render differs by %.3g", verdict, case[2], largest))
  if verdict ~= "ok" then status = 1 end
end

os.exit(status)
