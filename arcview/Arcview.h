#pragma once
// The import dialog: its controls, its four event handlers, the header probe and the import.
// All state of a run lives in the controls; the values the points carry come from the layer
// record that the Import handler has the host fill, and are handed to the import.
#include <memory>
#include <string>

#include "shapefile/ImportWorkers.h"
#include "hostapi/HostServices.h"
#include "platform/ui/Form.h"

class TButton;
class TComboBox;
class TEdit;
class TFloatEdit;
class TGroupBox;
class TLabel;
class TOpenDialog;

// The two values that every point imported into a layer carries, as the host gave them.
struct TLayerPointValues {
    double P1 = 0, P2 = 0;
};

class TFArcview : public TForm {
public:
    TFArcview();
    ~TFArcview() override;

    // Components, in the order of the form's layout table (FormLayout.cpp). The form owns them.
    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* SHPSourceEdit = nullptr;
    TButton* SHPFileButton = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label18 = nullptr;
    TFloatEdit* SHPminX = nullptr;
    TLabel* Label17 = nullptr;
    TFloatEdit* SHPmaxX = nullptr;
    TLabel* Label15 = nullptr;
    TFloatEdit* SHPminY = nullptr;
    TLabel* Label16 = nullptr;
    TFloatEdit* SHPmaxY = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel* Label9 = nullptr;
    TComboBox* TerrainCombo = nullptr;
    TGroupBox* GroupBox3 = nullptr;
    TLabel* LandscapeMinX = nullptr;
    TLabel* LandscapeMaxX = nullptr;
    TLabel* LandscapeMinY = nullptr;
    TLabel* LandscapeMaxY = nullptr;
    TGroupBox* DataGroupBox = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* ShapeTypeEdit = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* SelectColCombo = nullptr;
    TLabel* Label3 = nullptr;
    TComboBox* SelectValueCombo = nullptr;
    TGroupBox* GroupBox4 = nullptr;
    TButton* ImportButton = nullptr;
    TLabel* Label5 = nullptr;
    TEdit* ImportCountEdit = nullptr;
    TButton* CancelBtn = nullptr;
    TOpenDialog* OpenSHPDialog = nullptr;

    // Event handlers.
    void SHPFileButtonClick(TObject& sender);
    void SelectColComboChange(TObject& sender);
    void ImportButtonClick(TObject& sender);

    // Reads the header of the file named in SHPSourceEdit and shows what it holds.
    void ParseSHPFile();
    // What the Import button does with basePath: the count emptied, the record of the terrain
    // list's current layer fetched from the host, then ImportSHP. The handler, the tests and
    // the benchmarks all import so.
    void ImportIntoChosenLayer(const std::string& basePath);
    // Imports the records of basePath + "SHP" (the chosen path without its last three
    // characters), selected by basePath + "DBF", into the terrain list's current layer, every
    // point with the layer's two values.
    void ImportSHP(const std::string& basePath, const TLayerPointValues& layer);

    // How the import shares its decoding out with worker threads: the shipped choice unless a
    // test or a host of the plug-in's own code passes another.
    const shp::TWorkerTuning& WorkerTuning() const { return workerTuning_; }
    void SetWorkerTuning(const shp::TWorkerTuning& tuning) { workerTuning_ = tuning; }

private:
    std::unique_ptr<TOpenDialog> openDialog_;  // not a control, so the form does not own it
    shp::TWorkerTuning workerTuning_;
};

// The one dialog of a run; the run sets it while the dialog exists.
extern TFArcview* FArcview;
