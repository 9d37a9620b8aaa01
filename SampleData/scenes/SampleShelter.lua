-- Script of the sample shelter scene.
SampleShelter = SampleShelter or {}

function SampleShelter.OnLoaded()
    SampleShelter.Loaded = true
end
