-- A pure-Lua workout whose printed output must not depend on the host:
-- strings, tables, closures, metatables, coroutines, errors and numbers.

local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do
    parts[#parts + 1] = tostring((select(i, ...)))
  end
  print(table.concat(parts, " | "))
end

-- numbers and math
show(1 / 3, 2 ^ 53, -0.5, 1e300 * 10, 7 % 3, -7 % 3, 7.5 % -2)
show(math.floor(-3.5), math.ceil(-3.5), math.abs(-4), math.max(3, 9, 2), math.min(3, 9, 2))
show(math.sqrt(2), math.sin(1), math.fmod(7, 3), math.huge, -math.huge, math.pi)
show(string.format("%5.2f|%-6d|%x|%q|%s|%g", 3.14159, 42, 255, 'a "quoted"\n', 'str', 1e20))
show(tonumber("0x1F"), tonumber("  12  "), tonumber("z", 36), tonumber("abc"), tonumber("1e2"))

-- strings
local s = "The quick brown fox jumps over the lazy dog"
show(#s, s:upper():sub(5, 9), s:find("brown"), s:match("(%a+) dog"), s:rep(2, ""):len())
show(s:gsub("o", "0"))
local words = {}
for w in s:gmatch("%a+") do words[#words + 1] = w:reverse() end
show(table.concat(words, ","))
show(string.byte("ABC", 1, 3), string.char(72, 105), ("%d items"):format(3))

-- tables
local t = {5, 3, 8, 1, 9, 2}
table.sort(t)
show(table.concat(t, " "))
table.sort(t, function(a, b) return a > b end)
show(table.concat(t, " "), #t, select("#", unpack(t)))
table.insert(t, 1, 100)
table.remove(t)
show(table.concat(t, " "), table.maxn(t))
local keys = {}
for k, v in pairs({alpha = 1, beta = 2, gamma = 3, 10, 20}) do keys[#keys + 1] = tostring(k) .. "=" .. v end
table.sort(keys)
show(table.concat(keys, ";"))

-- closures and varargs
local function counter()
  local n = 0
  return function(step) n = n + (step or 1); return n end
end
local c1, c2 = counter(), counter()
c1(); c1(5); c2(2)
show(c1(), c2())
local function sum(...)
  local total = 0
  for _, v in ipairs({...}) do total = total + v end
  return total, select("#", ...)
end
show(sum(1, 2, 3, 4.5))

-- metatables
local Vec = {}
Vec.__index = Vec
Vec.__add = function(a, b) return setmetatable({x = a.x + b.x, y = a.y + b.y}, Vec) end
Vec.__eq = function(a, b) return a.x == b.x and a.y == b.y end
Vec.__tostring = function(v) return "(" .. v.x .. "," .. v.y .. ")" end
Vec.__lt = function(a, b) return a.x < b.x end
function Vec.new(x, y) return setmetatable({x = x, y = y}, Vec) end
function Vec:len2() return self.x * self.x + self.y * self.y end
local a, b = Vec.new(1, 2), Vec.new(3, 4)
show(a + b, (a + b):len2(), a == Vec.new(1, 2), a < b, rawequal(a, a))
local proxy = setmetatable({}, {__index = function(_, k) return k .. "!" end, __call = function(_, x) return x * 2 end})
show(proxy.hello, proxy(21))

-- coroutines
local producer = coroutine.create(function(first)
  local got = first
  for i = 1, 3 do got = coroutine.yield(got * i) end
  return "done:" .. got
end)
show(coroutine.resume(producer, 2))
show(coroutine.resume(producer, 5))
show(coroutine.resume(producer, 7))
show(coroutine.resume(producer, 11))
show(coroutine.status(producer), coroutine.resume(producer))
local gen = coroutine.wrap(function() for i = 1, 4 do coroutine.yield(i * i) end end)
show(gen(), gen(), gen(), gen())

-- errors without positions
show(pcall(error, "plain message", 0))
local ok, e = pcall(function() error({code = 9}) end)
show(ok, type(e), e.code)
show(xpcall(function() error("x", 0) end, function(m) return "handled " .. m end))
show(select(2, pcall(function() local z = nil; return z.field end)) ~= nil)

-- string buffers and long strings
local parts = {}
for i = 1, 200 do parts[i] = string.char(65 + i % 26) end
local long = table.concat(parts)
show(#long, long:sub(1, 30), long:sub(-5))
show([[
long bracket
text]], [==[with ]] inside]==])

-- integer-looking arithmetic on doubles
local acc = 0
for i = 1, 1000 do acc = (acc * 31 + i) % 1000003 end
show(acc, 2 ^ 31, 2 ^ 31 + 0.5, 123456789 * 987654321)
