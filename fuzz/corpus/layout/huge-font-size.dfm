object Form1: TFuzzForm
  object Label1: TFuzzControl
    Left = 8
    Caption = 'Итого'
    Font.Name = 'Arial'
    Font.Size = 16777204
  end
end
