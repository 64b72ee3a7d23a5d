#pragma once
// The DXF writer: an ASCII DXF of one ENTITIES section of POINT and TEXT
// entities, every line ended by CR LF.
//
// Names kept from the program's first, Delphi, unit: UDxf this unit (U: unit),
// mDxf the writer class.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// `value` in the 23-character form " d.ddddddddddddddE+eeee": sign or blank,
// 15 significant digits rounded half up from the 18-digit decimal form, "E",
// exponent sign and four exponent digits. Always ".". Throws std::domain_error
// for infinities and NaN, which a DXF real cannot hold.
std::string FormatDxfReal(double value);

// POINT and TEXT entities as mDxf writes them, made in memory: a drawing
// made in pieces (each on a thread of its own) has each piece's entities
// written in turn with mDxf::AddEntities.
class DxfEntities {
  public:
    // Layer (group 8) and colour (group 62) of every following entity.
    std::string Layer = "0";
    std::int32_t Color = 256;

    DxfEntities();
    ~DxfEntities();
    DxfEntities(const DxfEntities&) = delete;
    DxfEntities& operator=(const DxfEntities&) = delete;

    void AddPoint(double first, double second, double third);
    void AddText(std::string_view text, double first, double second, double rotation,
                 double height);
    // The entities added since the last Clear().
    std::string_view bytes() const;
    void Clear();

  private:
    struct Writer;
    std::unique_ptr<Writer> m_writer;
};

class mDxf {
  public:
    // Layer (group 8) and colour (group 62) of every following entity.
    std::string Layer = "0";
    std::int32_t Color = 256;

    mDxf();
    ~mDxf();  // a file begun but not ended is removed, never left half-written
    mDxf(const mDxf&) = delete;
    mDxf& operator=(const mDxf&) = delete;

    // Starts the file `fileName` and writes the section start. Throws FileError.
    void BeginFile(const std::string& fileName);
    void AddPoint(double first, double second, double third);
    void AddText(std::string_view text, double first, double second, double rotation,
                 double height);
    // Writes entities made apart, after those added so far.
    void AddEntities(const DxfEntities& entities);
    // Writes the section end and EOF and puts the file in place. Throws FileError.
    void EndFile();

  private:
    struct Pending;
    std::unique_ptr<Pending> m_pending;  // the open file, between BeginFile and EndFile
};
