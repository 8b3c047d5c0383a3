object QRStandardPreview: TQRStandardPreview
  Left = 0
  Top = 0
  Caption = 'Report Preview : '
  ClientHeight = 720
  ClientWidth = 1000
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  FormStyle = fsStayOnTop
  KeyPreview = True
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  OnResize = FormResize
  PixelsPerInch = 96
  TextHeight = 13
  object ToolBar1: TToolBar
    Left = 0
    Top = 0
    Width = 1000
    Height = 34
    ButtonHeight = 32
    ButtonWidth = 32
    Flat = True
    ShowCaptions = True
    Wrapable = True
    object ZoomFit: TToolButton
      Caption = 'Fit'
      ShowHint = True
      Style = tbsCheck
      Grouped = True
      AllowAllUp = True
      OnClick = ZoomToFitClick
    end
    object ZoomToWidth: TToolButton
      Caption = 'Width'
      ShowHint = True
      Style = tbsCheck
      Grouped = True
      AllowAllUp = True
      OnClick = ZoomToWidthClick
    end
    object Zoom100: TToolButton
      Caption = '100%'
      ShowHint = True
      Style = tbsCheck
      Grouped = True
      AllowAllUp = True
      OnClick = ZoomTo100Click
    end
    object ZoomPickButton: TToolButton
      Caption = 'Zoom'
      ShowHint = True
      OnClick = ZoomPickButtonClick
    end
    object ToolSep1: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object FirstPage: TToolButton
      Caption = '|<'
      ShowHint = True
      Enabled = False
      OnClick = FirstPageClick
    end
    object PreviousPage: TToolButton
      Caption = '<'
      ShowHint = True
      Enabled = False
      OnClick = PrevPageClick
    end
    object nextPage: TToolButton
      Caption = '>'
      ShowHint = True
      Enabled = False
      OnClick = NextPageClick
    end
    object LastPage: TToolButton
      Caption = '>|'
      ShowHint = True
      Enabled = False
      OnClick = LastPageClick
    end
    object ToolSep2: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object GotoPageButton: TToolButton
      Caption = 'Go to'
      ShowHint = True
      Enabled = False
      OnClick = GotoPageButtonClick
    end
    object FindButton: TToolButton
      Caption = 'Find'
      ShowHint = True
      Enabled = False
      OnClick = FindButtonClick
    end
    object ToolSep3: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object copybutton: TToolButton
      Caption = 'Copy'
      ShowHint = True
      Enabled = False
      OnClick = copybuttonClick
    end
    object PrintSetup: TToolButton
      Caption = 'Setup'
      ShowHint = True
      Enabled = False
      OnClick = PrintSetupClick
    end
    object Print: TToolButton
      Caption = 'Print'
      ShowHint = True
      Enabled = False
      OnClick = PrintClick
    end
    object LoadReport: TToolButton
      Caption = 'Load'
      ShowHint = True
      Enabled = False
      OnClick = LoadClick
    end
    object SaveReport: TToolButton
      Caption = 'Save'
      ShowHint = True
      Enabled = False
      OnClick = SaveClick
    end
    object ToolSep4: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object CancelButton: TToolButton
      Caption = 'Cancel'
      ShowHint = True
      Enabled = False
      OnClick = CancelButtonClick
    end
    object ExitButton: TToolButton
      Caption = '&Close'
      ShowHint = True
      OnClick = ExitClick
    end
  end
  object Tabs: TPageControl
    Left = 0
    Top = 34
    Width = 193
    Height = 666
    ActivePage = TabThumbs
    Align = alLeft
    TabOrder = 0
    object TabThumbs: TTabSheet
      Caption = 'ThumbNails'
      object ThumbGrid: TDrawGrid
        Left = 0
        Top = 0
        Width = 185
        Height = 638
        Align = alClient
        ColCount = 1
        DefaultColWidth = 160
        DefaultRowHeight = 200
        FixedCols = 0
        FixedRows = 0
        RowCount = 1
        Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect]
        ScrollBars = ssVertical
        TabOrder = 0
        OnDrawCell = ThumbGridDrawCell
        OnResize = ThumbGridResize
        OnSelectCell = ThumbGridSelectCell
      end
    end
    object TabSearchResult: TTabSheet
      Caption = 'Search Results'
      ImageIndex = 1
      object GroupBox1: TGroupBox
        Left = 0
        Top = 0
        Width = 185
        Height = 44
        Align = alTop
        Caption = 'Search Text'
        TabOrder = 0
        object SearchTextLabel: TLabel
          Left = 8
          Top = 20
          Width = 170
          Height = 16
          AutoSize = False
        end
      end
      object SearchResultBox: TListBox
        Left = 0
        Top = 44
        Width = 185
        Height = 594
        Align = alClient
        Enabled = False
        TabOrder = 1
        OnClick = SearchResultBoxClick
      end
    end
  end
  object QRPreview: TQRPreview
    Left = 193
    Top = 34
    Width = 807
    Height = 666
    Align = alClient
    TabOrder = 1
    OnMouseDown = QRPreviewMouseDown
    OnMouseMove = QRPreviewMouseMove
    OnPageAvailable = QRPreviewPageAvailable
    OnProgressUpdate = QRPreviewProgressUpdate
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 700
    Width = 1000
    Height = 20
    Panels = <
      item
        Alignment = taRightJustify
        Width = 60
      end
      item
        Width = 120
      end
      item
        Width = 90
      end
      item
        Width = 400
      end>
  end
  object Zoommenu: TPopupMenu
    object N50: TMenuItem
      Caption = '50%'
      OnClick = N50Click
    end
    object N60: TMenuItem
      Caption = '60%'
      OnClick = N50Click
    end
    object N70: TMenuItem
      Caption = '70%'
      OnClick = N50Click
    end
    object N80: TMenuItem
      Caption = '80%'
      OnClick = N50Click
    end
    object N90: TMenuItem
      Caption = '90%'
      OnClick = N50Click
    end
    object N100: TMenuItem
      Caption = '100%'
      OnClick = N50Click
    end
    object N110: TMenuItem
      Caption = '110%'
      OnClick = N50Click
    end
    object N120: TMenuItem
      Caption = '120%'
      OnClick = N50Click
    end
    object N130: TMenuItem
      Caption = '130%'
      OnClick = N50Click
    end
    object N140: TMenuItem
      Caption = '140%'
      OnClick = N50Click
    end
    object N150: TMenuItem
      Caption = '150%'
      OnClick = N50Click
    end
    object N160: TMenuItem
      Caption = '160%'
      OnClick = N50Click
    end
    object N170: TMenuItem
      Caption = '170%'
      OnClick = N50Click
    end
    object N180: TMenuItem
      Caption = '180%'
      OnClick = N50Click
    end
    object N190: TMenuItem
      Caption = '190%'
      OnClick = N50Click
    end
    object N200: TMenuItem
      Caption = '200%'
      OnClick = N50Click
    end
  end
end
