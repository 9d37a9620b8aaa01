-- Rules added to the binding generator (run by it with -L before it reads a
-- package). The generated source is then rewritten by RewriteBindings.lua.

-- Fixed-size integer types and the bounded index types of BindingSupport.h
-- are numbers to scripts: read with the number reader, tested as numbers in
-- overload chains.
for _, name in ipairs({ 'int8_t', 'uint8_t', 'int16_t', 'uint16_t', 'int32_t', 'uint32_t',
                        'int64_t', 'uint64_t', 'size_t',
                        'VectorIndex', 'ExtentIndex', 'CornerIndex' }) do
    _basic[name] = 'number'
end

-- An object that the operation takes by reference must be there: the
-- argument read as null (nil, absent or of a foreign class) raises a Lua
-- error instead of handing the operation a null reference.
local passpar = classDeclaration.passpar
function classDeclaration:passpar()
    if self.ptr == '&' and not isbasic(self.type) then
        output('*BindingSupport::NotNull(tolua_S,' .. self.name .. ',"' .. self.name .. '")')
    else
        passpar(self)
    end
end

-- "$usertype Name" lines declare a usertype that the package passes around
-- without registering a class for it (the class, if any, belongs to another
-- package).
local declaredUsertypes = {}
function preprocess_hook(p)
    p.code = string.gsub(p.code, "%$usertype%s+([%w_]+)[^\n]*", function(name)
        declaredUsertypes[#declaredUsertypes + 1] = name
        return ""
    end)
end
function preparse_hook(p)
    for _, name in ipairs(declaredUsertypes) do
        regtype(name)
    end
end

-- "tolua_property__accessor Type Name;" is a variable that scripts read and
-- write through the object's GetName and SetName.
local propertyMethods = get_property_methods_hook
function get_property_methods_hook(ptype, name)
    if ptype == 'accessor' then
        return 'Get' .. name, 'Set' .. name
    end
    if propertyMethods then
        return propertyMethods(ptype, name)
    end
end
