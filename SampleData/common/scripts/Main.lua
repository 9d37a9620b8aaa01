-- Main script of the sample data set: run once when the game starts.
SampleData = SampleData or {}
SampleData.Started = true

function SampleData.Describe()
    return "Brenil sample data"
end
